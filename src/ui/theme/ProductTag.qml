import QtQuick
import Solvendara

// The product's pill, "LANTIVAR".
Rectangle {
    id: root

    property bool onDark: false

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: 99
    color: onDark ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(AppColors.plum.r, AppColors.plum.g, AppColors.plum.b, 0.10)

    Text {
        id: label
        anchors.centerIn: parent
        text: "LANTIVAR"
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: 9
        font.weight: Font.Bold
        font.letterSpacing: 1.4
        color: root.onDark ? Qt.rgba(1, 1, 1, 0.9) : (Theme.dark ? "#E07BC0" : AppColors.plum)
    }
}
