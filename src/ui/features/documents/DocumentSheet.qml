import QtQuick
import QtQuick.Controls
import Solvendara

// The upload and edit sheet of a document; `model` is its DocumentFormViewModel. It closes with
// true after a save.
BottomSheet {
    id: sheet

    property DocumentFormViewModel model: null
    property var request: null
    property var result: null

    Connections {
        target: sheet.model
        function onFinished(value) {
            sheet.result = value
            sheet.close()
        }
    }

    contentItem: Column {
        id: body
        spacing: 12

        Text {
            x: 20
            width: body.width - 40
            text: sheet.model ? sheet.model.heading : ""
            textFormat: Text.PlainText
            font: Theme.titleLarge
            color: Theme.onSurface
        }

        Flickable {
            id: fields
            width: body.width
            height: Math.min(list.height, (sheet.parent ? sheet.parent.height * 0.9 : 800) - 200)
            contentHeight: list.height
            clip: true

            Column {
                id: list
                x: 20
                width: fields.width - 40
                spacing: 12

                SegmentedButton {
                    visible: sheet.model !== null && sheet.model.showSegments
                    width: parent.width
                    segments: [{ label: "Church document", key: false, icon: "church" },
                               { label: "Member's", key: true, icon: "person" }]
                    value: sheet.model ? sheet.model.forMember : false
                    onSelected: key => sheet.model.forMember = key
                }

                InputFrame {
                    visible: sheet.model !== null && sheet.model.forMember
                    width: parent.width
                    height: 56 + errorSpace
                    errorText: sheet.model ? sheet.model.memberError : ""
                    Row {
                        x: 12
                        height: 56
                        spacing: 12
                        AppIcon { name: "person_search"; anchors.verticalCenter: parent.verticalCenter; color: Theme.muted }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: sheet.model && sheet.model.memberText !== "" ? sheet.model.memberText : "Member"
                            textFormat: Text.PlainText
                            font: Theme.bodyLarge
                            color: sheet.model && sheet.model.memberText !== "" ? Theme.onSurface : Theme.muted
                        }
                    }
                    MouseArea {
                        width: parent.width
                        height: 56
                        enabled: sheet.model !== null && sheet.model.memberTappable
                        onClicked: sheet.model.chooseMember()
                    }
                }

                Loader {
                    // Built afresh when the kind flips, so it starts from the (maybe cleared) choice.
                    width: parent.width
                    active: sheet.model !== null
                    property bool kind: sheet.model ? sheet.model.forMember : false
                    onKindChanged: { active = false; active = sheet.model !== null }
                    sourceComponent: DropdownField {
                        label: "Category"
                        iconName: "category"
                        items: sheet.model.categoryItems
                        value: sheet.model.categoryCode
                        errorText: sheet.model.categoryError
                        onChanged: key => sheet.model.chooseCategory(key)
                    }
                }

                AppTextField {
                    width: parent.width
                    label: "Title"
                    text: sheet.model ? sheet.model.title : ""
                    errorText: sheet.model ? sheet.model.titleError : ""
                    onTextEdited: sheet.model.title = text
                }

                DateField {
                    width: parent.width
                    label: "Document date"
                    value: sheet.model ? sheet.model.date : null
                    onTapped: datePicker.open()
                }

                AppTextField {
                    width: parent.width
                    label: "Reference / certificate number (optional)"
                    text: sheet.model ? sheet.model.reference : ""
                    onTextEdited: sheet.model.reference = text
                }

                TextArea {
                    width: parent.width
                    placeholderText: "Notes (optional)"
                    text: sheet.model ? sheet.model.description : ""
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    height: Math.min(Math.max(implicitHeight, 56), 3 * 22 + 32)
                    onTextChanged: if (sheet.model && text !== sheet.model.description) sheet.model.description = text
                }

                OutlinedButton {
                    width: parent.width
                    iconName: "attach_file"
                    text: sheet.model ? sheet.model.fileLabel : ""
                    onClicked: fileDialog.ask()
                }

                Text {
                    visible: text !== ""
                    width: parent.width
                    text: sheet.model ? sheet.model.fileError : ""
                    textFormat: Text.PlainText
                    font: Theme.bodySmall
                    color: Theme.error
                }
            }
        }

        SaveBar {
            width: body.width
            label: sheet.model ? sheet.model.saveLabel : ""
            busy: sheet.model ? sheet.model.busy : false
            press: function() { if (sheet.model) sheet.model.save() }
        }
    }

    DatePicker {
        id: datePicker
        firstDate: sheet.model ? sheet.model.firstDate : new Date(1900, 0, 1)
        lastDate: sheet.model ? sheet.model.lastDate : Fmt.now()
        initialDate: sheet.model ? sheet.model.date : null
        onPicked: date => sheet.model.date = date
    }

    AppFileDialog {
        id: fileDialog
        objectName: "documentFileDialog"
        onAccepted: sheet.model.pickFile(selectedFile)
        onFailed: Toaster.show(Dialogs.fileDialogFailedText, true)
    }
}
