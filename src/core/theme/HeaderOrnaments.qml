import QtQuick
import QtQuick.Shapes
import Solvendara

// The decoration behind the content of a gradient header: two faint discs and a gold arc.
// It fills its parent and takes no input.
Item {
    id: root

    readonly property var geometry: BrandGeometry.ornaments(width, height)

    anchors.fill: parent
    enabled: false
    clip: true

    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: "transparent"
            fillColor: root.geometry.discColor
            PathAngleArc {
                centerX: root.geometry.disc1Center.x
                centerY: root.geometry.disc1Center.y
                radiusX: root.geometry.disc1Radius
                radiusY: root.geometry.disc1Radius
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: "transparent"
            fillColor: root.geometry.discColor
            PathAngleArc {
                centerX: root.geometry.disc2Center.x
                centerY: root.geometry.disc2Center.y
                radiusX: root.geometry.disc2Radius
                radiusY: root.geometry.disc2Radius
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: root.geometry.arcColor
            strokeWidth: root.geometry.arcWidth
            fillColor: "transparent"
            PathAngleArc {
                centerX: root.geometry.arcCenter.x
                centerY: root.geometry.arcCenter.y
                radiusX: root.geometry.arcRadius
                radiusY: root.geometry.arcRadius
                startAngle: root.geometry.arcStart
                sweepAngle: root.geometry.arcSweep
            }
        }
    }
}
