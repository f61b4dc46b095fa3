import QtQuick
import Solvendara

// Every registered church, with suspend and re-activate; pulling down reloads the list.
PlatformAsync {
    id: tab
    objectName: "churches-tab"

    required property PlatformContextHolder context
    readonly property PlatformChurchesViewModel model: vm

    tabModel: PlatformChurchesViewModel { id: vm; context: tab.context }

    EmptyState {
        objectName: "no-churches"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        visible: vm.state === PlatformTabViewModel.Empty
        iconName: "church"
        title: "No churches yet"
        message: "Churches appear here when they register."
    }

    PullToRefresh {
        anchors.fill: parent
        visible: vm.state !== PlatformTabViewModel.Empty
        busy: vm.refreshing
        refresh: () => vm.refresh()

        ListView {
            id: list
            objectName: "church-list"
            clip: true
            anchors.fill: parent
            topMargin: 16
            bottomMargin: 16
            spacing: 8
            model: vm.churches
            delegate: EntranceAnimation {
                id: churchRow
                required property string name
                required property string line
                required property bool suspended
                required property string action
                required property int index
                x: 16
                width: list.width - 32
                height: card.height

                AppCard {
                    id: card
                    width: list.width - 32

                    Row {
                        width: parent.width
                        spacing: 12

                        InitialsAvatar {
                            anchors.verticalCenter: parent.verticalCenter
                            name: churchRow.name
                            size: 44
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 44 - 24 - pill.width - menu.width - (pill.visible ? 12 : 0)
                            spacing: 2
                            Text {
                                width: parent.width
                                text: churchRow.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.bodyLarge.pixelSize
                                font.weight: Font.Bold
                                color: Theme.onSurface
                            }
                            Text {
                                width: parent.width
                                text: churchRow.line
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: Theme.bodySmall
                                color: Theme.muted
                            }
                        }
                        StatusPill {
                            id: pill
                            anchors.verticalCenter: parent.verticalCenter
                            visible: churchRow.suspended
                            width: visible ? implicitWidth : 0
                            label: "Suspended"
                            color: "#EF5B5B"
                        }
                        EditDeleteMenu {
                            id: menu
                            objectName: "church-menu"
                            anchors.verticalCenter: parent.verticalCenter
                            editLabel: churchRow.action
                            edit: () => vm.toggleSuspended(index)
                        }
                    }
                }
            }
        }
    }
}
