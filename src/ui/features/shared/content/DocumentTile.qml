import QtQuick
import QtQuick.Controls
import Solvendara

// One document row: its kind's badge, title, subtitle and the edit and delete menu; a tap
// opens the viewer. `model` is the list the row came from.
ItemDelegate {
    id: tile

    property string title
    property string subtitle
    property string iconName
    property bool church
    property int rowIndex: 0
    property var model: null

    width: parent ? parent.width : 0
    height: Math.max(64, content.implicitHeight + 20)
    padding: 0
    onClicked: if (tile.model) tile.model.open(tile.rowIndex)

    background: Rectangle { color: tile.down ? Theme.surfaceContainerHigh : "transparent"; radius: 12 }

    contentItem: Item {
        Row {
            id: content
            x: 12
            width: parent.width - 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14

            IconBadge {
                anchors.verticalCenter: parent.verticalCenter
                iconName: tile.iconName || "insert_drive_file"
                size: 40
                color: tile.church ? "#2364AA" : "#810262"
            }

            Column {
                width: content.width - 40 - 14 - menu.width - 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    text: tile.title
                    textFormat: Text.PlainText
                    font.family: Theme.bodyLarge.family
                    font.pixelSize: Theme.bodyLarge.pixelSize
                    font.weight: 600
                    color: Theme.onSurface
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    text: tile.subtitle
                    textFormat: Text.PlainText
                    font: Theme.bodySmall
                    color: Theme.muted
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }

            EditDeleteMenu {
                id: menu
                anchors.verticalCenter: parent.verticalCenter
                editLabel: "Edit"
                edit: tile.model && tile.model.canEdit ? function() { tile.model.edit(tile.rowIndex) } : null
                remove: tile.model && tile.model.canDelete ? function() { tile.model.remove(tile.rowIndex) } : null
            }
        }
    }
}
