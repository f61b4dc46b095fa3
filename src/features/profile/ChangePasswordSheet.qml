import QtQuick
import QtQuick.Controls
import Solvendara

// The password change in a modal sheet at the foot of the window; a change closes it.
Popup {
    id: sheet

    readonly property ChangePasswordViewModel model: vm

    modal: true
    focus: true
    parent: Overlay.overlay
    width: Math.min(parent ? parent.width : 480, 560)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: 24
    closePolicy: vm.busy ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        color: Theme.sheet.color
        radius: Theme.sheet.topRadius
        Rectangle { anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom; height: parent.radius; color: parent.color }
    }

    onOpened: current.field.forceActiveFocus()

    ChangePasswordViewModel {
        id: vm
        onDone: sheet.close()
    }

    contentItem: Column {
        spacing: 12

        Text {
            width: parent.width
            text: "Change password"
            textFormat: Text.PlainText
            font: Theme.titleLarge
            color: Theme.onSurface
        }
        Text {
            width: parent.width
            text: "Your new password works everywhere: this phone (also offline), the web portal and the core. Other phones ask for it before they sync again."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: Theme.bodyMedium
            color: Theme.muted
        }
        AccountField {
            id: current
            objectName: "current-password"
            width: parent.width
            label: "Current password"
            secret: true
            enabled: !vm.busy
            field.onTextChanged: vm.current = text
        }
        AccountField {
            objectName: "new-password"
            width: parent.width
            label: "New password"
            helper: "At least 8 characters, letters and numbers"
            secret: true
            enabled: !vm.busy
            field.onTextChanged: vm.next = text
        }
        AccountField {
            objectName: "confirm-password"
            width: parent.width
            label: "Confirm new password"
            secret: true
            enabled: !vm.busy
            field.onTextChanged: vm.confirmation = text
            onAccepted: vm.save()
        }
        Text {
            objectName: "change-error"
            visible: vm.error.length > 0
            width: parent.width
            text: vm.error
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: Theme.bodyMedium
            color: Theme.error
        }
        BusyButton {
            objectName: "change-password"
            width: parent.width
            label: "Change password"
            busy: vm.busy
            onClicked: vm.save()
        }
    }
}
