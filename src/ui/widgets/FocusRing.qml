import QtQuick
import Solvendara

// The keyboard's focus mark: a ring in the primary colour just outside a control's shape,
// shown while the control has the focus from the keyboard (its visualFocus). Place it in
// the control's background with the shape's radius; the ring keeps 3 px of air to it.
Rectangle {
    property Item control: null
    property real shapeRadius: 0

    anchors.fill: parent
    anchors.margins: -3
    radius: shapeRadius + 3
    color: "transparent"
    border.width: 2
    border.color: Theme.primary
    visible: control !== null && control.visualFocus
}
