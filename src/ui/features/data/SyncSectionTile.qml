import QtQuick
import QtQuick.Controls
import Solvendara

// One section of a reconciliation report: collapsed to its label and counts, opened to
// its lines.
Column {
    id: tile

    // {"title", "subtitle", "iconName", "iconColor", "lines", "willCome"}
    property var section: ({})
    property bool expanded: false

    width: parent ? parent.width : 0

    ItemDelegate {
        objectName: "section-row"
        width: parent.width
        leftPadding: 4
        rightPadding: 4
        onClicked: tile.expanded = !tile.expanded
        contentItem: Row {
            spacing: 12
            AppIcon { name: tile.section.iconName || ""; size: 22; color: tile.section.iconColor || Theme.muted; anchors.verticalCenter: parent.verticalCenter }
            Column {
                width: parent.width - 22 - 22 - 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text { width: parent.width; text: tile.section.title || ""; textFormat: Text.PlainText; font: Theme.titleSmall; color: Theme.onSurface; elide: Text.ElideRight }
                Text { width: parent.width; text: tile.section.subtitle || ""; textFormat: Text.PlainText; wrapMode: Text.WordWrap; font: Theme.bodySmall; color: Theme.muted }
            }
            AppIcon {
                name: "expand_more"
                size: 22
                color: Theme.muted
                rotation: tile.expanded ? 180 : 0
                anchors.verticalCenter: parent.verticalCenter
                Behavior on rotation { NumberAnimation { duration: 150 } }
            }
        }
    }
    Column {
        objectName: "section-lines"
        visible: tile.expanded
        x: 38
        width: parent.width - 42
        bottomPadding: 8
        spacing: 2
        Repeater {
            model: tile.expanded ? tile.section.lines : []
            Text { width: parent.width; text: modelData; textFormat: Text.PlainText; wrapMode: Text.WordWrap; horizontalAlignment: Text.AlignLeft; font: Theme.bodySmall; color: Theme.onSurface }
        }
        Text {
            visible: (tile.section.willCome || "") !== ""
            width: parent.width
            text: tile.section.willCome || ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: Theme.bodySmall
            color: Theme.muted
        }
    }
}
