import QtQuick
import QtQuick.Shapes
import Solvendara

// One series of bars from 0, each over a faint bar to the axis maximum. Hovering or
// pressing a bar shows its label and valueLabel(value).
//   points: [{label, value}]; color (default primary); valueLabel(value) -> text;
//   highlightLast: the last bar in amber to gold; labelEvery: every n-th bar labelled.
Item {
    id: root

    property var points: []
    property var color: undefined
    property var valueLabel: function (value) { return Fmt.compact(value) }
    property bool highlightLast: false
    property int labelEvery: 1

    readonly property color barColor: color !== undefined && color !== null ? color : Theme.primary
    readonly property alias layout: layout
    property int touchedIndex: -1

    implicitWidth: 320
    implicitHeight: 220

    BarSeriesLayout {
        id: layout
        points: root.points
        labelEvery: root.labelEvery
        width: root.width
        height: root.height
        onPointsChanged: root.touchedIndex = -1
    }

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
            Item {
                id: barItem
                required property int index
                readonly property var bar: layout.bars[index] || ({})
                readonly property bool highlighted: root.highlightLast && index === layout.count - 1
                readonly property color footColor: highlighted ? AppColors.amber : root.barColor
                readonly property color topColor: highlighted ? AppColors.gold
                                                              : Qt.rgba(footColor.r + (1 - footColor.r) * 0.25, footColor.g + (1 - footColor.g) * 0.25,
                                                                        footColor.b + (1 - footColor.b) * 0.25, footColor.a)
                anchors.fill: parent

                Shape {
                    anchors.fill: parent
                    ShapePath {
                        strokeColor: "transparent"
                        fillColor: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.035)
                        PathSvg { path: barItem.bar.backPath || "" }
                    }
                }
                Shape {
                    anchors.fill: parent
                    ShapePath {
                        strokeColor: "transparent"
                        fillGradient: LinearGradient {
                            x1: 0
                            y1: layout.plot.y + layout.plot.height
                            x2: 0
                            y2: barItem.bar.y !== undefined ? barItem.bar.y : 0
                            GradientStop { position: 0; color: barItem.footColor }
                            GradientStop { position: 1; color: barItem.topColor }
                        }
                        PathSvg { path: barItem.bar.path || "" }
                    }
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
        title: bar ? bar.label : ""
        value: bar ? root.valueLabel(bar.value) : ""
        valueSize: 13
    }
}
