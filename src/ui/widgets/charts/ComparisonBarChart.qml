import QtQuick
import QtQuick.Shapes
import Solvendara

// This year's months against last year's: a pair of thin bars per month, a legend of the
// two series under the chart. Hovering or pressing a bar shows "<month> <series>" and
// its value.
//   points: [{month, thisYear, lastYear}]; thisYearLabel, lastYearLabel: the series'
//   names; chartHeight: of the chart above the legend.
Item {
    id: root

    property var points: []
    property string thisYearLabel
    property string lastYearLabel
    property real chartHeight: 230

    readonly property color lastYearColor: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.18)
    readonly property alias layout: layout
    property int touchedIndex: -1

    implicitWidth: 320
    implicitHeight: chartHeight + 10 + legend.height

    component LegendDot: Row {
        property color color
        property string label
        spacing: 6
        Rectangle {
            width: 10
            height: 10
            radius: 3
            color: parent.color
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: parent.label
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySmall.pixelSize
            font.letterSpacing: Theme.bodySmall.letterSpacing
            font.weight: 600
            color: Theme.onSurface
        }
    }

    ComparisonLayout {
        id: layout
        points: root.points
        width: root.width
        height: root.chartHeight
        onPointsChanged: root.touchedIndex = -1
    }

    Item {
        id: chart
        width: parent.width
        height: root.chartHeight

        ChartAxis {
            anchors.fill: parent
            gridPath: layout.gridPath
            levels: layout.levels
            plotLeft: layout.plot.x
        }

        Item {
            anchors.fill: parent
            // Multisampled, the layer holds four samples of colour and depth a pixel: made only
            // while the chart shows (a page under another, a hidden tab keeps none).
            layer.enabled: visible
            layer.samples: 4

            Repeater {
                model: layout.count
                Shape {
                    id: barShape
                    required property int index
                    readonly property var bar: layout.bars[index] || ({})
                    anchors.fill: parent
                    ShapePath {
                        strokeColor: "transparent"
                        fillColor: root.lastYearColor
                        PathSvg { path: barShape.bar.thisYear ? "" : barShape.bar.path || "" }
                    }
                    ShapePath {
                        strokeColor: "transparent"
                        fillGradient: LinearGradient {
                            x1: 0
                            y1: layout.plot.y + layout.plot.height
                            x2: 0
                            y2: barShape.bar.y !== undefined ? barShape.bar.y : 0
                            GradientStop { position: 0; color: AppColors.plum }
                            GradientStop { position: 1; color: AppColors.pink }
                        }
                        PathSvg { path: barShape.bar.thisYear ? barShape.bar.path || "" : "" }
                    }
                }
            }
        }

        Repeater {
            model: layout.bottomLabels
            ChartAxisText {
                required property var modelData
                x: modelData.x - width / 2
                y: layout.plot.y + layout.plot.height + 8
                text: modelData.text
            }
        }

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton
            onPressed: mouse => root.touchedIndex = layout.barAt(mouse.x, mouse.y)
            onPositionChanged: mouse => root.touchedIndex = layout.barAt(mouse.x, mouse.y)
            onReleased: root.touchedIndex = -1
            onExited: root.touchedIndex = -1
            onCanceled: root.touchedIndex = -1
        }

        ChartTooltip {
            readonly property var bar: root.touchedIndex >= 0 ? layout.bars[root.touchedIndex] : undefined
            visible: bar !== undefined
            anchorX: bar ? bar.x + bar.width / 2 : 0
            anchorY: bar ? bar.y : 0
            title: bar ? bar.month + " " + (bar.thisYear ? root.thisYearLabel : root.lastYearLabel) : ""
            value: bar ? Fmt.compact(bar.value) : ""
        }
    }

    Row {
        id: legend
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.chartHeight + 10
        spacing: 18
        LegendDot { color: AppColors.pink; label: root.thisYearLabel }
        LegendDot { color: root.lastYearColor; label: root.lastYearLabel }
    }
}
