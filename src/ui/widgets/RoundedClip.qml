import QtQuick
import Qt5Compat.GraphicalEffects
import Solvendara

// Clips its children to a rounded rectangle (a card's content, the ink of a press). The
// software renderer draws no shader effects, so there the children show unclipped. With
// active false (a ripple at rest) it clips to the plain box and saves the layer; out of
// sight (a page under another) it keeps no layer either.
Item {
    id: root

    property real radius: 0
    property bool active: true
    default property alias content: inner.data
    readonly property bool masking: active && visible && GraphicsInfo.api !== GraphicsInfo.Software

    Item {
        id: inner
        anchors.fill: parent
        clip: !root.masking
        layer.enabled: root.masking
        layer.effect: OpacityMask {
            maskSource: mask
        }
    }

    Rectangle {
        id: mask
        anchors.fill: parent
        radius: root.radius
        visible: false
    }
}
