import QtQuick
import Solvendara

// The heading of a block of a screen: the title, an optional subtitle under it and an
// optional text button at the right (actionLabel; `action` is the function it calls).
Item {
    id: header

    property string title: ""
    property string subtitle: ""
    property string actionLabel: ""
    property var action: null

    implicitWidth: 320
    implicitHeight: Math.max(texts.implicitHeight, button.visible ? button.implicitHeight : 0) + 8 + 10

    Column {
        id: texts
        x: 4
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        width: parent.width - 4 - (button.visible ? button.width + 8 : 0)
        spacing: 2
        Text {
            width: parent.width
            text: header.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.titleMedium.family
            font.pixelSize: Theme.titleMedium.pixelSize
            font.letterSpacing: Theme.titleMedium.letterSpacing
            font.weight: Font.Bold
            color: Theme.onSurface
        }
        Text {
            width: parent.width
            visible: header.subtitle !== ""
            text: header.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodySmall
            color: Theme.onSurfaceVariant
        }
    }

    TextButton {
        id: button
        visible: header.actionLabel !== ""
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        text: header.actionLabel
        onClicked: if (typeof header.action === "function") header.action()
    }
}
