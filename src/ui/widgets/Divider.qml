import QtQuick
import Solvendara

// A thin line in the theme's divider settings, across its parent's width (or, vertical,
// its height).
Rectangle {
    property bool vertical: false

    implicitWidth: vertical ? Theme.divider.thickness : 0
    implicitHeight: vertical ? 0 : Theme.divider.thickness
    width: vertical ? Theme.divider.thickness : (parent ? parent.width : implicitWidth)
    height: vertical ? (parent ? parent.height : implicitHeight) : Theme.divider.thickness
    color: Theme.divider.color
}
