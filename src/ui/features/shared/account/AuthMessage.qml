import QtQuick
import Solvendara

// An information or error box above a form; nothing without a text. The gap of 16 below it
// is part of it.
Item {
    id: root

    property string text: ""
    property bool information: false
    readonly property color tone: information ? Theme.primary : Theme.error

    visible: text.length > 0
    implicitWidth: 320
    implicitHeight: visible ? box.height + 16 : 0

    Rectangle {
        id: box
        width: parent.width
        height: row.implicitHeight + 24
        radius: 14
        color: Qt.rgba(root.tone.r, root.tone.g, root.tone.b, 0.09)
        border.color: Qt.rgba(root.tone.r, root.tone.g, root.tone.b, 0.25)
        border.width: 1

        Row {
            id: row
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 10

            AppIcon {
                name: root.information ? "info" : "error_outline"
                size: 20
                color: root.tone
            }
            Text {
                objectName: "auth-message-text"
                width: row.width - 30
                text: root.text
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: Theme.bodyMedium
                color: root.tone
            }
        }
    }
}
