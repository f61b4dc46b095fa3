import QtQuick
import Solvendara

// An icon on a soft square of its colour (radius 0.32 of the size).
Item {
    id: badge

    property string iconName: ""
    property color color: Theme.primary
    property real size: 40

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: 0.32 * badge.size
        color: Qt.rgba(badge.color.r, badge.color.g, badge.color.b, Theme.dark ? 0.22 : 0.12)
    }

    AppIcon {
        anchors.centerIn: parent
        name: badge.iconName
        size: 0.5 * badge.size
        color: Theme.dark ? Looks.blendTowardWhite(badge.color, 0.3) : badge.color
    }
}
