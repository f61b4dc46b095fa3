import QtQuick
import Solvendara

// The box a touched bar or point shows: its label, a line break and its value, centred
// over the anchor and 16 px above it, free to reach beyond the chart. The scheme has no
// inverse surface, so the box is on-surface and its text surface-coloured.
Item {
    id: root

    property real anchorX: 0
    property real anchorY: 0
    property string title
    property string value
    property int valueSize: 11

    readonly property real contentWidth: Math.min(120, Math.max(titleText.implicitWidth, valueText.implicitWidth))

    x: anchorX - width / 2
    y: anchorY - 16 - height
    z: 100
    width: content.width + 32
    height: content.height + 16

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Theme.onSurface
    }

    Column {
        id: content
        x: 16
        y: 8
        width: root.contentWidth

        Text {
            id: titleText
            width: root.contentWidth
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.fontFamily
            font.pixelSize: 11
            color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.75)
        }
        Text {
            id: valueText
            width: root.contentWidth
            text: root.value
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.fontFamily
            font.pixelSize: root.valueSize
            font.weight: 800
            color: Theme.surface
        }
    }
}
