import QtQuick
import QtQuick.Templates as T
import Solvendara

// One 48-high entry of a menu (AppMenu): an icon and a text in `tint`, as wide as its menu.
T.ItemDelegate {
    id: entry

    property string iconName: ""
    property color tint: Theme.onSurface

    width: parent ? parent.width : implicitWidth
    implicitWidth: row.implicitWidth + leftPadding + rightPadding
    implicitHeight: 48
    leftPadding: 16
    rightPadding: 24
    hoverEnabled: true

    contentItem: Row {
        id: row
        spacing: 12
        AppIcon {
            name: entry.iconName
            size: 20
            color: entry.tint
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: entry.text
            textFormat: Text.PlainText
            font: Theme.bodyLarge
            color: entry.tint
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Rectangle {
        color: entry.tint
        opacity: entry.pressed ? 0.12 : (entry.hovered || entry.visualFocus ? 0.06 : 0)
    }
}
