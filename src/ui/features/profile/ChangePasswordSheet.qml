import QtQuick
import QtQuick.Controls
import Solvendara

// The password change in a modal sheet at the foot of the window; a change closes it.
BottomSheet {
    id: sheet

    required property AccountContextHolder context
    readonly property ChangePasswordViewModel model: vm

    closePolicy: vm.busy ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onOpened: current.field.forceActiveFocus()

    ChangePasswordViewModel {
        id: vm
        context: sheet.context
        onDone: sheet.close()
    }

    contentItem: Column {
        spacing: 12
        leftPadding: 24
        rightPadding: 24

        Text {
            width: parent.width - 48
            text: "Change password"
            textFormat: Text.PlainText
            font: Theme.titleLarge
            color: Theme.onSurface
        }
        Text {
            width: parent.width - 48
            text: "Your new password works everywhere: this phone (also offline), the web portal and the core. Other phones ask for it before they sync again."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: Theme.bodyMedium
            color: Theme.muted
        }
        AccountField {
            id: current
            objectName: "current-password"
            width: parent.width - 48
            label: "Current password"
            secret: true
            enabled: !vm.busy
            field.onTextChanged: vm.current = text
        }
        AccountField {
            objectName: "new-password"
            width: parent.width - 48
            label: "New password"
            helper: "At least 8 characters, letters and numbers"
            secret: true
            enabled: !vm.busy
            field.onTextChanged: vm.next = text
        }
        AccountField {
            objectName: "confirm-password"
            width: parent.width - 48
            label: "Confirm new password"
            secret: true
            enabled: !vm.busy
            field.onTextChanged: vm.confirmation = text
            onAccepted: vm.save()
        }
        Text {
            objectName: "change-error"
            visible: vm.error.length > 0
            width: parent.width - 48
            text: vm.error
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: Theme.bodyMedium
            color: Theme.error
        }
        FilledButton {
            objectName: "change-password"
            width: parent.width - 48
            text: "Change password"
            iconName: "check"
            busy: vm.busy
            spinning: vm.busy
            enabled: !vm.busy
            onClicked: vm.save()
        }
    }
}
