import QtQuick
import QtQuick.Shapes
import Solvendara

// The dashed horizontal grid and the value labels at the left of a bar or line chart,
// from a layout's gridPath and levels.
Item {
    id: root

    property string gridPath
    property var levels: []
    // Where the plot begins; the labels end 8 px before it.
    property real plotLeft: 40

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: Qt.rgba(Theme.outlineVariant.r, Theme.outlineVariant.g, Theme.outlineVariant.b, 0.7)
            strokeWidth: 1
            strokeStyle: ShapePath.DashLine
            dashPattern: [4, 4]
            fillColor: "transparent"
            PathSvg { path: root.gridPath }
        }
    }

    Repeater {
        model: root.levels
        ChartAxisText {
            required property var modelData
            x: root.plotLeft - 8 - width
            y: modelData.y - height / 2
            text: modelData.text
        }
    }
}
