import QtQuick
import QtQuick.Controls
import Solvendara

// The profile's card of the church file's connection to the church server.
AppCard {
    id: card

    required property CoreCardContextHolder context
    readonly property CoreCardViewModel model: vm

    CoreCardViewModel { id: vm; context: card.context }

    Column {
        width: parent.width
        spacing: 10

        Row {
            objectName: "core-status"
            width: parent.width
            spacing: 10
            AppIcon { name: vm.statusIcon; size: 22; color: vm.statusColor; anchors.verticalCenter: parent.verticalCenter }
            Text {
                width: parent.width - 32
                anchors.verticalCenter: parent.verticalCenter
                text: vm.statusText
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: Theme.titleSmall
                color: vm.statusColor
            }
        }
        Text {
            width: parent.width
            text: vm.detailText
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: Theme.bodySmall
            color: Theme.muted
        }
        TonalButton {
            objectName: "core-sync-now"
            visible: vm.valid
            text: vm.syncButtonText
            iconName: "sync"
            spinning: vm.running
            enabled: !vm.running
            onClicked: vm.syncNow()
        }
        FilledButton {
            objectName: "core-resume"
            visible: !vm.valid
            text: "Resume syncing"
            iconName: "lock_open"
            onClicked: vm.resume()
        }
        Item {
            width: parent.width
            height: Math.max(autoTexts.implicitHeight, autoSwitch.implicitHeight)
            Column {
                id: autoTexts
                anchors.left: parent.left
                anchors.right: autoSwitch.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text { width: parent.width; text: "Auto-sync when online"; textFormat: Text.PlainText; font: Theme.bodyLarge; color: Theme.onSurface }
                Text {
                    width: parent.width
                    text: "Sync in the background on sign-in, when you return to the app and every 15 minutes."
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: Theme.bodySmall
                    color: Theme.muted
                }
            }
            Switch {
                id: autoSwitch
                objectName: "core-auto-sync"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                checked: vm.autoSync
                onToggled: vm.setAutoSync(checked)
                // A toggle drops the binding above: the stored value is shown again.
                Connections {
                    target: vm
                    function onAutoSyncChanged() { autoSwitch.checked = vm.autoSync }
                }
            }
        }
        Text {
            objectName: "core-last"
            visible: vm.syncLine !== ""
            width: parent.width
            text: vm.syncLine
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: Theme.bodySmall
            color: Theme.muted
        }
        Text {
            objectName: "core-problem"
            visible: vm.problemLine !== ""
            width: parent.width
            text: vm.problemLine
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: Theme.bodySmall
            color: Theme.error
        }
    }
}
