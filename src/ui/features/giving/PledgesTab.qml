import QtQuick
import QtQuick.Shapes
import Solvendara

// The active pledge campaigns as cards: pledges and receipts against the goal.
Item {
    id: tab

    required property GivingContextHolder context
    readonly property CampaignsViewModel model: vm

    CampaignsViewModel { id: vm; context: tab.context }

    ListSkeleton {
        anchors.fill: parent
        visible: vm.state === CampaignsViewModel.Loading
        count: 3
    }

    ErrorState {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        visible: vm.state === CampaignsViewModel.Error
        message: vm.errorText
        retry: function () { vm.retry() }
    }

    EmptyState {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        visible: vm.state === CampaignsViewModel.Empty
        iconName: "flag"
        title: "No active campaigns"
        message: "Create a pledge campaign (e.g. a building harambee) with the + button above."
    }

    component Stat: Column {
        property string label
        property string value
        property color valueColor: Theme.onSurface
        spacing: 2
        Text {
            text: parent.label
            textFormat: Text.PlainText
            font: Theme.labelMedium
            color: Theme.onSurfaceVariant
        }
        Text {
            text: parent.value
            textFormat: Text.PlainText
            font.family: Theme.titleMedium.family
            font.pixelSize: Theme.titleMedium.pixelSize
            font.weight: Font.Bold
            color: parent.valueColor
        }
    }

    PullToRefresh {
        anchors.fill: parent
        visible: vm.state === CampaignsViewModel.List
        busy: vm.refreshing
        refresh: function () { vm.refresh() }

        ListView {
            clip: true
            anchors.fill: parent
            model: vm.cards
            spacing: 14
            bottomMargin: 110
            boundsBehavior: Flickable.DragOverBounds

            delegate: EntranceAnimation {
                id: cardItem
                required property string title
                required property string subtitle
                required property bool canEdit
                required property bool canDelete
                required property real ring
                required property string percentText
                required property string received
                required property string pledged
                required property string goal
                required property real pledgedTrack
                required property real receivedTrack
                required property string footer
                required property int entrance
                width: ListView.view.width
                index: entrance

                AppCard {
                    x: 16
                    width: cardItem.width - 32
                    padding: 0

                    Column {
                        width: parent.width

                        BrandSurface {
                            width: parent.width
                            height: 104

                            Column {
                                anchors.left: parent.left
                                anchors.right: ring.left
                                anchors.leftMargin: 18
                                anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 4
                                Text {
                                    width: parent.width
                                    text: cardItem.title
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.family: Theme.titleMedium.family
                                    font.pixelSize: Theme.titleMedium.pixelSize
                                    font.weight: Font.Bold
                                    color: "white"
                                }
                                Text {
                                    width: parent.width
                                    text: cardItem.subtitle
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font: Theme.bodySmall
                                    color: Qt.rgba(1, 1, 1, 0.75)
                                }
                            }

                            EditDeleteMenu {
                                anchors.right: ring.left
                                anchors.top: parent.top
                                anchors.topMargin: 4
                                color: "white"
                                edit: cardItem.canEdit ? function () { vm.edit(cardItem.entrance) } : null
                                remove: cardItem.canDelete ? function () { vm.remove(cardItem.entrance) } : null
                            }

                            Item {
                                id: ring
                                width: 64
                                height: 64
                                anchors.right: parent.right
                                anchors.rightMargin: 18
                                anchors.verticalCenter: parent.verticalCenter
                                property real shown: 0
                                Component.onCompleted: shown = cardItem.ring
                                Behavior on shown { NumberAnimation { duration: 1000; easing.type: Easing.OutCubic } }

                                Shape {
                                    anchors.fill: parent
                                    ShapePath {
                                        strokeColor: Qt.rgba(1, 1, 1, 0.25)
                                        strokeWidth: 6
                                        fillColor: "transparent"
                                        PathAngleArc { centerX: 32; centerY: 32; radiusX: 29; radiusY: 29; startAngle: 0; sweepAngle: 360 }
                                    }
                                    ShapePath {
                                        strokeColor: AppColors.gold
                                        strokeWidth: 6
                                        capStyle: ShapePath.RoundCap
                                        fillColor: "transparent"
                                        PathAngleArc { centerX: 32; centerY: 32; radiusX: 29; radiusY: 29; startAngle: -90; sweepAngle: 360 * ring.shown }
                                    }
                                }
                                Text {
                                    anchors.centerIn: parent
                                    text: cardItem.percentText
                                    textFormat: Text.PlainText
                                    font.family: Theme.labelLarge.family
                                    font.pixelSize: Theme.labelLarge.pixelSize
                                    font.weight: Font.Bold
                                    color: "white"
                                }
                            }
                        }

                        Column {
                            x: 18
                            width: parent.width - 36
                            topPadding: 14
                            bottomPadding: 16
                            spacing: 12

                            Row {
                                width: parent.width
                                Stat { width: parent.width / 3; label: "Received"; value: cardItem.received; valueColor: AppColors.green }
                                Stat { width: parent.width / 3; label: "Pledged"; value: cardItem.pledged; valueColor: AppColors.amber }
                                Stat { width: parent.width / 3; label: "Goal"; value: cardItem.goal }
                            }

                            Item {
                                width: parent.width
                                height: 10
                                ProgressTrack { anchors.fill: parent; color: AppColors.gold; value: cardItem.pledgedTrack }
                                ProgressTrack { anchors.fill: parent; color: AppColors.green; value: cardItem.receivedTrack }
                            }

                            Text {
                                width: parent.width
                                text: cardItem.footer
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: Theme.bodySmall
                                color: Theme.onSurfaceVariant
                            }
                        }
                    }
                }
            }
        }
    }
}
