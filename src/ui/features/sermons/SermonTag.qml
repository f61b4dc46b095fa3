import QtQuick
import Solvendara

// A small label chip: white bold letters on a fully rounded box of the colour.
Rectangle {
    id: tag

    property string label: ""
    property color tint: AppColors.plum

    implicitWidth: text.implicitWidth + 16
    implicitHeight: text.implicitHeight + 6
    radius: height / 2
    color: tint

    Text {
        id: text
        anchors.centerIn: parent
        text: tag.label
        textFormat: Text.PlainText
        color: "white"
        font.family: Theme.labelSmall.family
        font.pixelSize: Theme.labelSmall.pixelSize
        font.weight: Font.Bold
    }
}
