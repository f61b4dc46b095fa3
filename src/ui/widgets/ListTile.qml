import QtQuick
import QtQuick.Templates as T
import Solvendara

// A row of a list: a leading icon in the muted colour, a title and an optional subtitle,
// and an optional trailing item; rounded ink when tapped (clicked()).
T.ItemDelegate {
    id: tile

    property string iconName: ""
    property color iconColor: Theme.listTile.iconColor
    property string subtitle: ""
    property color titleColor: Theme.onSurface
    property Item trailing: null

    implicitWidth: 320
    implicitHeight: Math.max(subtitle !== "" ? 64 : 52, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    onTrailingChanged: if (trailing) trailing.parent = trailingSlot

    contentItem: Item {
        implicitHeight: Math.max(textColumn.implicitHeight, 24)
        AppIcon {
            id: leadIcon
            visible: tile.iconName !== ""
            name: tile.iconName
            size: 24
            color: tile.iconColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            id: textColumn
            anchors.left: tile.iconName !== "" ? leadIcon.right : parent.left
            anchors.leftMargin: tile.iconName !== "" ? 16 : 0
            anchors.right: trailingSlot.left
            anchors.rightMargin: trailingSlot.width > 0 ? 12 : 0
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: parent.width
                text: tile.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.bodyLarge
                color: tile.enabled ? tile.titleColor : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.38)
            }
            Text {
                width: parent.width
                visible: tile.subtitle !== ""
                text: tile.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.bodyMedium
                color: Theme.onSurfaceVariant
            }
        }
        Item {
            id: trailingSlot
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: Theme.listTile.radius
            color: Theme.onSurface
            opacity: tile.pressed ? 0 : (tile.visualFocus ? 0.1 : (tile.hovered && tile.enabled ? 0.05 : 0))
        }
        FocusRing {
            objectName: "focusRing"
            control: tile
            // Inside the row: rows stand edge to edge in their lists.
            anchors.margins: 2
            shapeRadius: Math.max(0, Theme.listTile.radius - 5)
        }
        RoundedClip {
            anchors.fill: parent
            radius: Theme.listTile.radius
            active: ink.showing
            Ripple {
                id: ink
                anchors.fill: parent
                pressed: tile.pressed
                pressX: tile.pressX
                pressY: tile.pressY
            }
        }
    }
}
