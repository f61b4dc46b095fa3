import QtQuick
import Solvendara

// The resume sheet: the signed-in user's password renews the ended sync session.
BottomSheet {
    id: sheet

    // Made by whoever opens it.
    required property ResumeSyncViewModel model
    property var request: null
    property var result: null

    Connections {
        target: sheet.model
        function onFinished() {
            sheet.result = true
            sheet.close()
        }
    }

    onOpened: password.forceActiveFocus()

    contentItem: Column {
        spacing: 14
        leftPadding: 24
        rightPadding: 24

        Text {
            width: parent.width - 48
            text: "Resume syncing"
            textFormat: Text.PlainText
            font: Theme.titleLarge
            color: Theme.onSurface
        }
        Text {
            width: parent.width - 48
            text: sheet.model ? sheet.model.message : ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: Theme.bodyMedium
            color: Theme.muted
        }
        AppTextField {
            id: password
            objectName: "resume-password"
            width: parent.width - 48
            label: "Password"
            iconName: "lock"
            echoMode: TextInput.Password
            passwordCharacter: "\u2022"
            enabled: sheet.model ? !sheet.model.busy : false
            text: sheet.model ? sheet.model.password : ""
            onTextEdited: if (sheet.model) sheet.model.password = text
            onAccepted: if (sheet.model) sheet.model.resume()
        }
        Text {
            objectName: "resume-error"
            visible: sheet.model !== null && sheet.model.error !== ""
            width: parent.width - 48
            text: sheet.model ? sheet.model.error : ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: Theme.bodyMedium
            color: Theme.error
        }
        FilledButton {
            objectName: "resume-button"
            width: parent.width - 48
            text: "Resume syncing"
            iconName: "sync"
            busy: sheet.model ? sheet.model.busy : false
            spinning: busy
            enabled: sheet.model ? !sheet.model.busy : false
            onClicked: sheet.model.resume()
        }
    }
}
