import QtQuick
import QtQuick.Shapes
import Solvendara

// A box filled with the brand gradient, its corners rounded by radius.
Item {
    id: root

    property real radius: 0

    Shape {
        anchors.fill: parent
        layer.enabled: root.radius > 0
        layer.samples: 4

        ShapePath {
            strokeColor: "transparent"
            fillGradient: BrandGradient { width: root.width; height: root.height }
            PathSvg { path: BrandGeometry.roundedRect(root.width, root.height, root.radius) }
        }
    }
}
