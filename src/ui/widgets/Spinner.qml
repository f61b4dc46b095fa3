import QtQuick
import QtQuick.Shapes
import Solvendara

// A circular progress spinner: an arc that grows and shrinks while it turns. Material's
// busy indicator has a fixed stroke; this one takes size, stroke and colour.
Item {
    id: root

    property real size: 36
    property real stroke: 3
    property color color: Theme.primary
    // A faded-out spinner (opacity 0) turns no more than a hidden one: each step is a frame.
    property bool running: visible && opacity > 0

    implicitWidth: size
    implicitHeight: size

    // Four grow-and-shrink cycles of 270 degrees each come back to the start angle.
    property real phase: 0
    readonly property int cycle: Math.min(3, Math.floor(phase))
    readonly property real local: phase - cycle
    readonly property real sweep: local < 0.5 ? 18 + 270 * ease(local * 2) : 288 - 270 * ease(local * 2 - 1)
    readonly property real start: cycle * 270 + (local < 0.5 ? 0 : 270 * ease(local * 2 - 1))

    function ease(x) {
        return x < 0.5 ? 4 * x * x * x : 1 - Math.pow(-2 * x + 2, 3) / 2
    }

    // The whole arc turns as well; drawn into the angles, so the stroke stays smooth.
    property real spin: 0
    NumberAnimation on spin {
        from: 0
        to: 360
        duration: 1568
        loops: Animation.Infinite
        running: root.running
    }

    NumberAnimation on phase {
        from: 0
        to: 4
        duration: 5332
        loops: Animation.Infinite
        running: root.running
    }

    Shape {
        id: shape
        anchors.fill: parent
        // Nothing to draw while faded out, so no layer to render either.
        visible: root.opacity > 0
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: root.color
            strokeWidth: root.stroke
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap

            PathAngleArc {
                centerX: root.width / 2
                centerY: root.height / 2
                radiusX: Math.max(0, (Math.min(root.width, root.height) - root.stroke) / 2)
                radiusY: radiusX
                startAngle: root.start + root.spin - 90
                sweepAngle: root.sweep
            }
        }

    }
}
