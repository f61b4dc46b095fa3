import QtQuick
import QtQuick.Controls
import Solvendara

// Adds a user account or changes one. The rules are checked when the button is pressed; a
// save closes the sheet with true.
BottomSheet {
    id: sheet

    required property UserFormViewModel model
    property var request
    property var result: null

    // Clear of an on-screen keyboard where there is one.
    bottomPadding: 16 + Qt.inputMethod.keyboardRectangle.height
    closePolicy: model.saving ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Connections {
        target: sheet.model
        function onSaved() {
            sheet.result = true
            sheet.close()
        }
    }

    contentItem: Flickable {
        id: flick
        implicitHeight: form.implicitHeight + 16
        contentWidth: width
        contentHeight: form.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: form
            x: 24
            width: flick.width - 48
            spacing: 12

            Text {
                objectName: "user-heading"
                width: parent.width
                text: sheet.model.heading
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.titleLarge
                color: Theme.onSurface
            }

            AppTextField {
                objectName: "user-email"
                visible: sheet.model.isNew
                width: parent.width
                label: "Email (user name)"
                iconName: "alternate_email"
                placeholderText: sheet.model.emailHint
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                errorText: sheet.model.emailError
                text: sheet.model.email
                onTextEdited: sheet.model.email = text
            }

            AppTextField {
                objectName: "user-password"
                width: parent.width
                label: sheet.model.passwordLabel
                iconName: "key"
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
                errorText: sheet.model.passwordError
                text: sheet.model.password
                onTextEdited: sheet.model.password = text
            }

            Text {
                width: parent.width
                text: "Roles"
                textFormat: Text.PlainText
                font: Theme.titleSmall
                color: Theme.onSurface
            }

            Repeater {
                model: sheet.model.roleRows
                delegate: CheckDelegate {
                    id: roleRow
                    required property string name
                    required property string subtitle
                    required checked
                    objectName: "role-" + name
                    width: form.width
                    // Shown by the content below; with a text the box sits at the row's end.
                    text: name
                    onToggled: sheet.model.toggleRole(name)
                    contentItem: Column {
                        rightPadding: 48
                        Text {
                            text: roleRow.name
                            textFormat: Text.PlainText
                            font: Theme.bodyLarge
                            color: Theme.onSurface
                        }
                        Text {
                            visible: roleRow.subtitle.length > 0
                            text: roleRow.subtitle
                            textFormat: Text.PlainText
                            font: Theme.bodySmall
                            color: Theme.muted
                        }
                    }
                }
            }

            Text {
                objectName: "role-error"
                visible: sheet.model.roleError.length > 0
                width: parent.width
                text: sheet.model.roleError
                textFormat: Text.PlainText
                font: Theme.bodySmall
                color: Theme.error
            }

            SwitchDelegate {
                objectName: "user-active"
                width: parent.width
                text: "Can sign in (active)"
                checked: sheet.model.active
                onToggled: sheet.model.active = checked
            }

            SwitchDelegate {
                objectName: "user-must-change"
                visible: sheet.model.showServerFields
                width: parent.width
                text: "Change password at next sign-in to the core"
                checked: sheet.model.mustChange
                onToggled: sheet.model.mustChange = checked
            }

            ListTile {
                objectName: "user-member"
                visible: sheet.model.showServerFields
                width: parent.width
                iconName: "person_search"
                text: sheet.model.memberText
                trailing: AppIcon { name: "chevron_right"; size: 22; color: Theme.muted }
                onClicked: sheet.model.pickMember()
            }

            FilledButton {
                objectName: "user-save"
                width: parent.width
                enabled: !sheet.model.saving
                busy: sheet.model.saving
                text: sheet.model.saving ? "" : sheet.model.buttonText
                onClicked: sheet.model.save()
                Spinner {
                    anchors.centerIn: parent
                    visible: sheet.model.saving
                    size: 22
                    stroke: 2.5
                    color: "white"
                }
            }
        }
    }
}
