import QtQuick
import QtQuick.Shapes
import Solvendara

// The tour's backdrop: the whole area in `color`, with `hole` (a rect, or null) left clear
// as a rounded rectangle. Redrawn only when the hole, the colour or the size changes.
Shape {
    id: painter

    property var hole: null
    property color color: Qt.rgba(0, 0, 0, 0.62)

    ShapePath {
        fillColor: painter.color
        fillRule: ShapePath.OddEvenFill
        strokeWidth: -1
        PathSvg {
            path: AppTour.backdropPath(painter.width, painter.height, painter.hole)
        }
    }
}
