import QtQuick
import Solvendara

// Counts over the whole service and the largest churches; pulling down reloads them.
PlatformAsync {
    id: tab
    objectName: "overview-tab"

    required property PlatformContextHolder context
    readonly property PlatformOverviewViewModel model: vm
    // The window's width decides, not the tab's.
    readonly property int columns: vm.columnsFor(Window.width > 0 ? Window.width : width)

    tabModel: PlatformOverviewViewModel { id: vm; context: tab.context }

    PullToRefresh {
        anchors.fill: parent
        busy: vm.refreshing
        refresh: () => vm.refresh()

        Flickable {
            id: flick
            clip: true
            anchors.fill: parent
            contentHeight: content.implicitHeight + 32

            Column {
                id: content
                x: 16
                y: 16
                width: flick.width - 32
                spacing: 16

                Grid {
                    id: grid
                    objectName: "overview-tiles"
                    width: parent.width
                    columns: tab.columns
                    spacing: 10
                    readonly property real tileWidth: (width - (columns - 1) * spacing) / columns

                    Repeater {
                        model: vm.tiles
                        delegate: EntranceAnimation {
                            required property var modelData
                            required property int index
                            width: grid.tileWidth
                            height: grid.tileWidth / 1.35

                            AppCard {
                                width: grid.tileWidth
                                height: grid.tileWidth / 1.35

                                Item {
                                    width: parent.width
                                    height: grid.tileWidth / 1.35 - 36

                                    IconBadge {
                                        size: 34
                                        iconName: modelData.icon
                                        color: modelData.color
                                    }
                                    Column {
                                        anchors.bottom: parent.bottom
                                        width: parent.width
                                        Text {
                                            width: parent.width
                                            text: modelData.value
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            font.family: Theme.fontFamily
                                            font.pixelSize: 20
                                            font.weight: Font.ExtraBold
                                            color: Theme.onSurface
                                        }
                                        Text {
                                            width: parent.width
                                            text: modelData.label
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            font.family: Theme.fontFamily
                                            font.pixelSize: Theme.bodyMedium.pixelSize
                                            font.weight: Font.DemiBold
                                            color: Theme.onSurface
                                        }
                                        Text {
                                            width: parent.width
                                            text: modelData.line
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                            font: Theme.bodySmall
                                            color: Theme.muted
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                SectionHeader {
                    visible: vm.topChurches.length > 0
                    width: parent.width
                    title: "Largest churches"
                }

                AppCard {
                    objectName: "largest-churches"
                    visible: vm.topChurches.length > 0
                    width: parent.width

                    Column {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: vm.topChurches
                            delegate: Row {
                                required property var modelData
                                width: parent.width
                                height: 44
                                spacing: 12
                                InitialsAvatar {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: modelData.name
                                    size: 36
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - 36 - 24 - members.width
                                    text: modelData.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font: Theme.bodyLarge
                                    color: Theme.onSurface
                                }
                                Text {
                                    id: members
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: modelData.members
                                    textFormat: Text.PlainText
                                    font: Theme.bodyMedium
                                    color: Theme.muted
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
