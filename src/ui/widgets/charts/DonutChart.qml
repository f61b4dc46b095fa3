import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Solvendara

// Shares of a whole as a ring of sections with a legend: beside the donut when the chart
// is at least 360 px wide, else under it. Hovering or pressing a section thickens it and
// puts its label and value in the centre; the index survives new points.
//   points: [{label, value}]; centerLabel: the centre's text when nothing is touched;
//   valueLabel(value) -> text; size: side of the donut; total: the whole the centre and
//   the shares are of (default: the points' sum).
Item {
    id: root

    property var points: []
    property string centerLabel
    property var valueLabel: function (value) { return Fmt.compact(value) }
    property real size: 170
    property var total: undefined

    readonly property alias layout: layout
    readonly property bool legendBeside: layout.legendBeside(width)

    implicitWidth: 360
    implicitHeight: legendBeside ? Math.max(size, legendColumn.implicitHeight) : size + 16 + legendColumn.implicitHeight

    function sectionColor(index) {
        return AppColors.palette[ChartGeometry.paletteIndex(index)]
    }

    DonutLayout {
        id: layout
        points: root.points
        total: root.total
        size: root.size
    }

    Item {
        id: donut
        width: root.size
        height: root.size
        x: root.legendBeside ? 0 : (root.width - width) / 2
        y: root.legendBeside ? (root.height - height) / 2 : 0

        Item {
            anchors.fill: parent
            // Multisampled, the layer holds four samples of colour and depth a pixel: made only
            // while the chart shows (a page under another, a hidden tab keeps none).
            layer.enabled: visible
            layer.samples: 4

            // Nothing to share out: the bare ring.
            Shape {
                anchors.fill: parent
                visible: layout.sections.every(s => !s.visible)
                ShapePath {
                    fillRule: ShapePath.OddEvenFill
                    strokeColor: "transparent"
                    fillColor: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.06)
                    PathAngleArc {
                        centerX: root.size / 2; centerY: root.size / 2
                        radiusX: 52.7 + 23.8; radiusY: radiusX
                        startAngle: -90; sweepAngle: 360
                    }
                    PathAngleArc {
                        centerX: root.size / 2; centerY: root.size / 2
                        radiusX: 52.7; radiusY: radiusX
                        startAngle: -90; sweepAngle: 360
                    }
                }
            }

            Repeater {
                model: layout.count
                Shape {
                    id: sectionShape
                    required property int index
                    readonly property var section: layout.sections[index] || ({visible: false})
                    anchors.fill: parent
                    visible: section.visible === true

                    // The only section with a value: a whole ring.
                    ShapePath {
                        fillRule: ShapePath.OddEvenFill
                        strokeColor: "transparent"
                        fillColor: sectionShape.section.fullRing ? root.sectionColor(sectionShape.index) : "transparent"
                        PathAngleArc {
                            centerX: root.size / 2; centerY: root.size / 2
                            radiusX: sectionShape.section.fullRing ? sectionShape.section.outerRadius : 0; radiusY: radiusX
                            startAngle: -90; sweepAngle: 360
                        }
                        PathAngleArc {
                            centerX: root.size / 2; centerY: root.size / 2
                            radiusX: sectionShape.section.fullRing ? sectionShape.section.innerRadius : 0; radiusY: radiusX
                            startAngle: -90; sweepAngle: 360
                        }
                    }
                    // A section: the outer arc, an edge in, the inner arc back, an edge out.
                    ShapePath {
                        strokeColor: "transparent"
                        fillColor: sectionShape.section.fullRing ? "transparent" : root.sectionColor(sectionShape.index)
                        startX: sectionShape.section.outerStartX || 0
                        startY: sectionShape.section.outerStartY || 0
                        PathAngleArc {
                            moveToStart: false
                            centerX: root.size / 2; centerY: root.size / 2
                            radiusX: sectionShape.section.fullRing ? 0 : sectionShape.section.outerRadius || 0; radiusY: radiusX
                            startAngle: sectionShape.section.outerStartAngle || 0
                            sweepAngle: sectionShape.section.outerSweep || 0
                        }
                        PathLine { x: sectionShape.section.innerStartX || 0; y: sectionShape.section.innerStartY || 0 }
                        PathAngleArc {
                            moveToStart: false
                            centerX: sectionShape.section.innerCenterX || 0
                            centerY: sectionShape.section.innerCenterY || 0
                            radiusX: sectionShape.section.innerArcRadius || 0; radiusY: radiusX
                            startAngle: sectionShape.section.innerStartAngle || 0
                            sweepAngle: sectionShape.section.innerSweep || 0
                        }
                        PathLine { x: sectionShape.section.outerStartX || 0; y: sectionShape.section.outerStartY || 0 }
                    }
                }
            }
        }

        Column {
            anchors.centerIn: parent
            width: 2 * 52.7 - 16
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: layout.current >= 0 ? Fmt.title(layout.centerText) : root.centerLabel
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.labelSmall
                color: Theme.onSurfaceVariant
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.valueLabel(layout.centerValue)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: Theme.titleMedium.pixelSize
                font.letterSpacing: Theme.titleMedium.letterSpacing
                font.weight: 800
                color: Theme.onSurface
            }
        }

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton
            onPressed: mouse => layout.touch(mouse.x, mouse.y, true)
            onPositionChanged: mouse => layout.touch(mouse.x, mouse.y, true)
            onReleased: mouse => layout.touch(mouse.x, mouse.y, false)
            onExited: layout.touch(-1, -1, false)
            onCanceled: layout.touch(-1, -1, false)
        }
    }

    Column {
        id: legendColumn
        x: root.legendBeside ? root.size + 20 : 0
        y: root.legendBeside ? (root.height - height) / 2 : root.size + 16
        width: root.legendBeside ? root.width - root.size - 20 : root.width

        Repeater {
            model: layout.legend
            RowLayout {
                required property var modelData
                width: legendColumn.width
                height: Math.max(label.implicitHeight, 10) + 8
                spacing: 8

                Rectangle {
                    Layout.preferredWidth: 10
                    Layout.preferredHeight: 10
                    radius: 3
                    color: AppColors.palette[modelData.colorIndex]
                }
                Text {
                    id: label
                    Layout.fillWidth: true
                    text: Fmt.title(modelData.label)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.bodySmall.pixelSize
                    font.letterSpacing: Theme.bodySmall.letterSpacing
                    font.weight: modelData.touched ? 800 : 500
                    color: Theme.onSurface
                }
                Text {
                    text: modelData.share
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.bodySmall.pixelSize
                    font.letterSpacing: Theme.bodySmall.letterSpacing
                    font.weight: 700
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }
}
