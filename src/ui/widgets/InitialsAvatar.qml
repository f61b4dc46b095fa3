import QtQuick
import QtQuick.Shapes
import Solvendara

// A round avatar with a person's initials on the colour of their name, a diagonal gradient
// from it lightened to it; dark initials on light colours, white on the rest.
Item {
    id: avatar

    property string name: ""
    property real size: 40
    readonly property color tint: AppColors.forLabel(name)

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Shape {
        anchors.fill: parent
        // Multisampled layers hold four samples a pixel: none for an avatar out of sight.
        layer.enabled: visible
        layer.samples: 4
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: avatar.size
                y2: avatar.size
                GradientStop { position: 0; color: Looks.blendTowardWhite(avatar.tint, 0.15) }
                GradientStop { position: 1; color: avatar.tint }
            }
            PathAngleArc {
                centerX: avatar.size / 2
                centerY: avatar.size / 2
                radiusX: avatar.size / 2
                radiusY: avatar.size / 2
                startAngle: 0
                sweepAngle: 360
            }
        }
    }

    Text {
        objectName: "initials"
        anchors.centerIn: parent
        text: Fmt.initials(avatar.name)
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Math.max(1, 0.36 * avatar.size)
        font.weight: Font.Bold
        color: Looks.avatarTextColor(avatar.tint)
    }
}
