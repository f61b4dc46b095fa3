import QtQuick
import Solvendara

// One sermon in the list: the cover with its tags, the title, the speaker line and the
// scripture.
AppCard {
    id: sermonCard

    required property ContentContextHolder context
    // What SermonCover needs of the sermon.
    property var cover: ({})
    property string title
    property string typeLabel
    property bool draft
    property bool hasVideo
    property string line
    property string scripture
    signal opened()

    padding: 0
    tap: function() { sermonCard.opened() }

    Column {
        width: parent.width
        height: 300

        Item {
            width: parent.width
            height: 170

            SermonCover {
                context: sermonCard.context
                anchors.fill: parent
                sermon: sermonCard.cover
                coverHeight: 170
                radius: 0
            }
            SermonTag {
                x: 12
                y: 12
                label: sermonCard.typeLabel
                tint: "#810262"
            }
            SermonTag {
                visible: sermonCard.draft
                anchors.right: parent.right
                anchors.rightMargin: 12
                y: 12
                label: "Draft"
                tint: "#D78521"
            }
            AppIcon {
                visible: sermonCard.hasVideo
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 12
                name: "play_circle_filled"
                size: 40
                color: "white"
            }
        }

        Column {
            x: 14
            width: parent.width - 28
            topPadding: 12
            spacing: 4

            Text {
                width: parent.width
                text: sermonCard.title
                textFormat: Text.PlainText
                font.family: Theme.titleMedium.family
                font.pixelSize: Theme.titleMedium.pixelSize
                font.weight: 700
                color: Theme.onSurface
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                text: sermonCard.line
                textFormat: Text.PlainText
                font: Theme.bodySmall
                color: Theme.muted
                elide: Text.ElideRight
            }
            Text {
                visible: text !== ""
                width: parent.width
                text: sermonCard.scripture
                textFormat: Text.PlainText
                font.family: Theme.bodySmall.family
                font.pixelSize: Theme.bodySmall.pixelSize
                font.weight: 600
                color: "#810262"
                elide: Text.ElideRight
            }
        }
    }
}
