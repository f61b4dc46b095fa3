import QtQuick
import Solvendara

// The logo beside the product name and its tag.
Row {
    id: root

    property real size: 44
    property bool onDark: false

    spacing: 0.28 * size

    AppLogo {
        anchors.verticalCenter: parent.verticalCenter
        size: root.size
        onDark: root.onDark
    }

    Column {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Text {
            text: "Solvendara"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 0.5 * root.size
            font.weight: Font.ExtraBold
            font.letterSpacing: -0.3
            lineHeight: 1.1
            color: root.onDark ? "white" : Theme.onSurface
        }

        ProductTag {
            onDark: root.onDark
        }
    }
}
