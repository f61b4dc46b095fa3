import QtQuick
import QtQuick.Shapes
import Solvendara

// The brand mark on its gradient tile, size × size, with a plum shadow. On a dark
// background (onDark) the tile also gets a faint white border.
Item {
    id: root

    property real size: 44
    property bool onDark: false
    readonly property var geometry: BrandGeometry.logo(size)

    implicitWidth: size
    implicitHeight: size

    // Faded out (a splash before its entrance), it draws nothing and makes no layer. The
    // shadow is read from its file in the background, so a first frame with a faded-out
    // logo does not wait for the effects module the shadow needs.
    Loader {
        id: shadow
        anchors.fill: parent
        active: root.opacity > 0
        asynchronous: true
        source: "../widgets/SoftShadow.qml"
        onLoaded: {
            item.radius = Qt.binding(() => root.geometry.radius)
            item.offsetY = Qt.binding(() => root.geometry.shadowOffsetY)
            item.blur = Qt.binding(() => root.geometry.shadowBlur)
            item.color = Qt.rgba(AppColors.plum.r, AppColors.plum.g, AppColors.plum.b, 0.3)
        }
    }

    Shape {
        visible: root.opacity > 0
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: "transparent"
            fillGradient: BrandGradient { width: root.size; height: root.size }
            PathSvg { path: root.geometry.tilePath }
        }
        ShapePath {
            strokeColor: "white"
            strokeWidth: root.geometry.chevronWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: root.geometry.chevronPath }
        }
        ShapePath {
            strokeColor: AppColors.gold
            strokeWidth: root.geometry.barsWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: root.geometry.barsPath }
        }
        ShapePath {
            strokeColor: Qt.rgba(1, 1, 1, 0.92)
            strokeWidth: root.geometry.signsWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: root.geometry.signsPath }
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: root.onDark
        radius: root.geometry.radius
        color: "transparent"
        border.color: Qt.rgba(1, 1, 1, 0.35)
        border.width: root.geometry.borderWidth
    }
}
