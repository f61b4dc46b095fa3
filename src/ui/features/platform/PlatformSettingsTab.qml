import QtQuick
import QtQuick.Controls
import Solvendara

// The two sign-up switches the sign-in screens follow. A switch shows the stored value only:
// a turn sends the change and the switch follows once the settings have been read again.
PlatformAsync {
    id: tab
    objectName: "settings-tab"

    required property PlatformContextHolder context
    readonly property PlatformSettingsViewModel model: vm

    tabModel: PlatformSettingsViewModel { id: vm; context: tab.context }

    ListView {
        id: list
        objectName: "settings-list"
        clip: true
        anchors.fill: parent
        topMargin: 8
        model: vm.rows
        delegate: ItemDelegate {
            id: row
            required property var modelData
            width: list.width
            contentItem: Row {
                spacing: 12
                Column {
                    width: parent.width - toggle.width - 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        width: parent.width
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: Theme.bodyLarge
                        color: Theme.onSurface
                    }
                    Text {
                        width: parent.width
                        text: row.modelData.subtitle
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: Theme.bodySmall
                        color: Theme.muted
                    }
                }
                Switch {
                    id: toggle
                    objectName: "switch-" + row.modelData.key
                    anchors.verticalCenter: parent.verticalCenter
                    checked: row.modelData.value
                    onToggled: vm.change(row.modelData.key, checked)
                    Connections {
                        target: vm
                        // A turn drops the binding; the stored value is what shows.
                        function onStoredValueShown() { toggle.checked = Qt.binding(() => row.modelData.value) }
                    }
                }
            }
            onClicked: {
                toggle.toggle()
                toggle.toggled()
            }
        }
    }
}
