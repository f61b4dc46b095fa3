import QtQuick
import Solvendara

// The giving dashboard: key figures, this year against last, how people give, the top
// givers and the batches still to post.
Item {
    id: tab

    required property GivingContextHolder context
    readonly property GivingInsightsViewModel model: vm

    GivingInsightsViewModel { id: vm; context: tab.context }

    ListSkeleton {
        anchors.fill: parent
        visible: vm.state === GivingInsightsViewModel.Loading
        count: 4
    }

    ErrorState {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        visible: vm.state === GivingInsightsViewModel.Error
        message: vm.errorText
        retry: function () { vm.retry() }
    }

    PullToRefresh {
        anchors.fill: parent
        visible: vm.state === GivingInsightsViewModel.Data
        busy: vm.refreshing
        refresh: function () { vm.refresh() }

        Flickable {
            id: flick
            objectName: "insightsList"
            clip: true
            anchors.fill: parent
            contentWidth: width
            contentHeight: body.height + 110
            boundsBehavior: Flickable.DragOverBounds

            Column {
                id: body
                x: 16
                width: flick.width - 32
                spacing: 12

                Grid {
                    id: grid
                    width: parent.width
                    columns: vm.kpiColumns(tab.width)
                    spacing: 12
                    readonly property real tileWidth: (width - (columns - 1) * spacing) / columns
                    Repeater {
                        model: vm.kpis
                        EntranceAnimation {
                            required property var modelData
                            width: grid.tileWidth
                            height: grid.tileWidth / 0.98
                            index: modelData.entrance
                            KpiCard {
                                width: parent.width
                                height: parent.height
                                kpi: modelData.kpi
                                icon: modelData.icon
                                color: modelData.color
                            }
                        }
                    }
                }

                SectionHeader {
                    width: parent.width
                    title: vm.comparisonTitle
                    subtitle: "Posted giving by month"
                }
                AppCard {
                    width: parent.width
                    ComparisonBarChart {
                        width: parent.width
                        points: vm.monthComparison
                        thisYearLabel: vm.thisYearLabel
                        lastYearLabel: vm.lastYearLabel
                        chartHeight: 230
                    }
                }

                SectionHeader {
                    width: parent.width
                    visible: vm.byPaymentMethod.length > 0
                    title: "How people give"
                }
                AppCard {
                    width: parent.width
                    visible: vm.byPaymentMethod.length > 0
                    DonutChart {
                        width: parent.width
                        points: vm.byPaymentMethod
                        centerLabel: "Year to date"
                        valueLabel: function (value) { return Fmt.moneyCompact(value, vm.currencyCode) }
                        size: 170
                    }
                }

                SectionHeader {
                    width: parent.width
                    visible: vm.topGivers.length > 0
                    title: "Top givers"
                    subtitle: "Confidential · this year"
                }
                AppCard {
                    width: parent.width
                    visible: vm.topGivers.length > 0
                    Column {
                        width: parent.width
                        spacing: 10
                        Repeater {
                            model: vm.topGivers
                            Item {
                                required property var modelData
                                width: parent.width
                                height: 44
                                Rectangle {
                                    id: badge
                                    width: 32
                                    height: 32
                                    radius: 16
                                    anchors.verticalCenter: parent.verticalCenter
                                    color: modelData.gold ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.25) : Theme.surfaceContainer
                                    Text {
                                        anchors.centerIn: parent
                                        text: modelData.rank
                                        textFormat: Text.PlainText
                                        font.family: Theme.labelLarge.family
                                        font.pixelSize: Theme.labelLarge.pixelSize
                                        font.weight: Font.Bold
                                        color: Theme.onSurface
                                    }
                                }
                                Column {
                                    anchors.left: badge.right
                                    anchors.leftMargin: 12
                                    anchors.right: giverTotal.left
                                    anchors.rightMargin: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    Text {
                                        width: parent.width
                                        text: modelData.title
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font: Theme.titleSmall
                                        color: Theme.onSurface
                                    }
                                    Text {
                                        width: parent.width
                                        text: modelData.subtitle
                                        textFormat: Text.PlainText
                                        font: Theme.bodySmall
                                        color: Theme.onSurfaceVariant
                                    }
                                }
                                Text {
                                    id: giverTotal
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: modelData.total
                                    textFormat: Text.PlainText
                                    font.family: Theme.titleSmall.family
                                    font.pixelSize: Theme.titleSmall.pixelSize
                                    font.weight: Font.Bold
                                    color: Theme.onSurface
                                }
                            }
                        }
                    }
                }

                SectionHeader {
                    width: parent.width
                    visible: vm.batches.length > 0
                    title: "Batches awaiting posting"
                }
                Repeater {
                    model: vm.batches
                    AppCard {
                        required property var modelData
                        width: body.width
                        Item {
                            width: parent.width
                            height: 44
                            IconBadge {
                                id: box
                                size: 40
                                iconName: "inventory_2"
                                color: AppColors.blue
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Column {
                                anchors.left: box.right
                                anchors.leftMargin: 12
                                anchors.right: figures.left
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                Text {
                                    width: parent.width
                                    text: modelData.number
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font: Theme.titleSmall
                                    color: Theme.onSurface
                                }
                                Text {
                                    width: parent.width
                                    text: modelData.subtitle
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font: Theme.bodySmall
                                    color: Theme.onSurfaceVariant
                                }
                            }
                            Column {
                                id: figures
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                Text {
                                    anchors.right: parent.right
                                    text: modelData.actual
                                    textFormat: Text.PlainText
                                    font.family: Theme.titleSmall.family
                                    font.pixelSize: Theme.titleSmall.pixelSize
                                    font.weight: Font.Bold
                                    color: Theme.onSurface
                                }
                                Text {
                                    anchors.right: parent.right
                                    text: modelData.balance
                                    textFormat: Text.PlainText
                                    font: Theme.bodySmall
                                    color: modelData.balanced ? AppColors.green : AppColors.coral
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
