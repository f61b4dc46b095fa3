import QtQuick
import QtQuick.Controls
import Solvendara

// Adding or editing a sermon or devotional: cover, details, summary and notes, and the
// save bar.
Rectangle {
    id: page

    property var route
    required property ContentContextHolder context
    readonly property SermonFormViewModel model: vm

    color: Theme.background

    SermonFormViewModel {
        id: vm
        context: page.context
        sermonId: page.route && page.route.arguments && page.route.arguments.id !== undefined ? Number(page.route.arguments.id) : 0
    }

    RouteBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: vm.screenTitle
        pageKind: "modal"
        canGoBack: true
        onBack: Router.pop()
    }

    ErrorState {
        visible: vm.state === SermonFormViewModel.Error
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        message: vm.errorText
        retry: function() { vm.retry() }
    }

    Spinner {
        visible: vm.state === SermonFormViewModel.Loading
        anchors.centerIn: parent
    }

    Flickable {
        id: body
        visible: vm.state === SermonFormViewModel.Form
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: saveBar.top
        contentHeight: column.height + 32
        clip: true

        Column {
            id: column
            width: Math.min(body.width - 32, 820)
            x: (body.width - width) / 2
            spacing: 16

            FormSection {
                width: parent.width
                title: "Cover image"
                iconName: "image"

                Item {
                    width: parent.width
                    height: vm.coverMode === SermonFormViewModel.NoCover ? noCover.implicitHeight : width * 9 / 16
                    RoundedClip {
                        visible: vm.coverMode === SermonFormViewModel.Picked
                        anchors.fill: parent
                        radius: 16
                        BytesImage {
                            anchors.fill: parent
                            source: vm.pickedCover
                        }
                    }
                    SermonCover {
                        context: page.context
                        visible: vm.coverMode === SermonFormViewModel.Existing
                        anchors.fill: parent
                        sermon: vm.coverMode === SermonFormViewModel.Existing ? vm.existingCover : ({})
                        radius: 18
                    }
                    Text {
                        id: noCover
                        visible: vm.coverMode === SermonFormViewModel.NoCover
                        width: parent.width
                        text: "No cover: the YouTube thumbnail is shown when there is a link."
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: Theme.bodySmall
                        color: Theme.muted
                    }
                }

                Flow {
                    width: parent.width
                    spacing: 8
                    OutlinedButton {
                        text: "Choose image (JPG/PNG, ≤ 3 MB)"
                        iconName: "add_a_photo"
                        onClicked: coverDialog.ask()
                    }
                    TextButton {
                        visible: vm.coverMode !== SermonFormViewModel.NoCover
                        text: "Remove"
                        iconName: "hide_image"
                        onClicked: vm.removeCover()
                    }
                }
            }

            FormSection {
                width: parent.width
                title: "Details"
                iconName: "menu_book"

                ChoiceField {
                    width: parent.width
                    label: "Type"
                    items: vm.typeItems
                    value: vm.typeCode
                    errorText: vm.typeError
                    onSelected: key => vm.chooseType(key)
                }
                AppTextField {
                    width: parent.width
                    label: "Title *"
                    text: vm.title
                    errorText: vm.titleError
                    onTextEdited: vm.title = text
                }
                DropdownField {
                    width: parent.width
                    label: "Topic *"
                    iconName: "sell"
                    items: vm.topicItems
                    value: vm.topicCode
                    errorText: vm.topicError
                    onChanged: key => vm.chooseTopic(key)
                }
                AppTextField {
                    width: parent.width
                    label: vm.speakerLabel
                    text: vm.speaker
                    onTextEdited: vm.speaker = text
                }
                DateField {
                    width: parent.width
                    label: "Date"
                    value: vm.date
                    onTapped: datePicker.open()
                }
                AppTextField {
                    width: parent.width
                    label: "Scripture"
                    placeholderText: "John 3:16"
                    iconName: "bookmark"
                    text: vm.scripture
                    onTextEdited: vm.scripture = text
                }
                AppTextField {
                    width: parent.width
                    label: "Series (optional)"
                    text: vm.series
                    onTextEdited: vm.series = text
                }
                AppTextField {
                    width: parent.width
                    label: "YouTube link (optional)"
                    placeholderText: vm.linkHint
                    iconName: "videocam"
                    inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText
                    text: vm.link
                    errorText: vm.linkError
                    onTextEdited: vm.link = text
                }
                Item {
                    width: parent.width
                    height: Math.max(publishedSwitch.implicitHeight, publishedText.implicitHeight) + 8
                    Column {
                        id: publishedText
                        width: parent.width - publishedSwitch.width - 8
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            text: "Published"
                            textFormat: Text.PlainText
                            font: Theme.bodyLarge
                            color: Theme.onSurface
                        }
                        Text {
                            width: parent.width
                            text: "Members see published sermons and devotionals; drafts only administrators."
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            font: Theme.bodySmall
                            color: Theme.muted
                        }
                    }
                    Switch {
                        id: publishedSwitch
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        checked: vm.published
                        onToggled: vm.published = checked
                    }
                }
            }

            FormSection {
                width: parent.width
                title: "Summary & notes"
                iconName: "notes"

                TextArea {
                    width: parent.width
                    placeholderText: "Summary (one or two sentences)"
                    text: vm.summary
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    height: Math.min(Math.max(implicitHeight, 2 * 24 + 24), 4 * 24 + 24)
                    onTextChanged: if (text !== vm.summary) vm.summary = text
                }
                TextArea {
                    width: parent.width
                    placeholderText: "Notes"
                    text: vm.notes
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    height: Math.min(Math.max(implicitHeight, 8 * 22 + 24), 30 * 22 + 24)
                    onTextChanged: if (text !== vm.notes) vm.notes = text
                }
            }
        }
    }

    SaveBar {
        id: saveBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        label: vm.saveLabel
        busy: vm.busy
        press: function() { vm.save() }
    }

    DatePicker {
        id: datePicker
        firstDate: vm.firstDate
        lastDate: vm.lastDate
        initialDate: vm.date
        onPicked: date => vm.date = date
    }

    AppFileDialog {
        id: coverDialog
        objectName: "coverFileDialog"
        nameFilters: ["Images (*.jpg *.jpeg *.png)"]
        onAccepted: vm.pickCover(selectedFile)
        onFailed: Toaster.show(Dialogs.fileDialogFailedText, true)
    }
}
