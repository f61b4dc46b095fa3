import QtQuick
import QtQuick.Shapes
import Solvendara

// A smooth line through the points over a fading area, a dot on every point and a larger
// gold one on the last. Hovering or pressing near a point shows its label and count.
//   points: [{label, value}].
Item {
    id: root

    property var points: []

    readonly property alias layout: layout
    property int touchedIndex: -1

    implicitWidth: 320
    implicitHeight: 200

    TrendLayout {
        id: layout
        points: root.points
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

    // The layer reaches past the chart so the dots at its ends are not cut.
    Item {
        x: -8
        y: -8
        width: parent.width + 16
        height: parent.height + 16
        // Multisampled, the layer holds four samples of colour and depth a pixel: made only
        // while the chart shows (a page under another, a hidden tab keeps none).
        layer.enabled: visible
        layer.samples: 4

        Item {
            x: 8
            y: 8
            width: root.width
            height: root.height

            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeColor: "transparent"
                    fillGradient: LinearGradient {
                        x1: 0
                        y1: layout.areaTop
                        x2: 0
                        y2: layout.plot.y + layout.plot.height
                        GradientStop { position: 0; color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.28) }
                        GradientStop { position: 1; color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0) }
                    }
                    PathSvg { path: layout.areaPath }
                }
                ShapePath {
                    strokeColor: Theme.primary
                    strokeWidth: 3.2
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    fillColor: "transparent"
                    PathSvg { path: layout.linePath }
                }
            }

            Rectangle {
                readonly property var dot: root.touchedIndex >= 0 ? layout.dots[root.touchedIndex] : undefined
                visible: dot !== undefined
                x: dot ? dot.x - width / 2 : 0
                y: dot ? dot.y : 0
                width: 1
                height: dot ? layout.plot.y + layout.plot.height - dot.y : 0
                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.4)
            }

            Repeater {
                model: layout.count
                Rectangle {
                    required property int index
                    readonly property var dot: layout.dots[index] || ({x: 0, y: 0, last: false})
                    readonly property real dotRadius: dot.last ? 5 : 2.6
                    x: dot.x - width / 2
                    y: dot.y - height / 2
                    width: 2 * (dotRadius + 2)
                    height: width
                    radius: width / 2
                    color: Theme.surface
                    Rectangle {
                        anchors.centerIn: parent
                        width: 2 * parent.dotRadius
                        height: width
                        radius: width / 2
                        color: parent.dot.last ? AppColors.gold : Theme.primary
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
        onPressed: mouse => root.touchedIndex = layout.pointAt(mouse.x, mouse.y)
        onPositionChanged: mouse => root.touchedIndex = layout.pointAt(mouse.x, mouse.y)
        onReleased: root.touchedIndex = -1
        onExited: root.touchedIndex = -1
        onCanceled: root.touchedIndex = -1
    }

    ChartTooltip {
        readonly property var dot: root.touchedIndex >= 0 ? layout.dots[root.touchedIndex] : undefined
        visible: dot !== undefined
        anchorX: dot ? dot.x : 0
        anchorY: dot ? dot.y : 0
        title: dot ? dot.label : ""
        value: dot ? Fmt.count(dot.value) : ""
    }
}
