import QtQuick
import Solvendara

// A fully rounded status label in `color` (with an optional icon). Set `contribution` to a
// contribution's status kind instead for its pill ("Posted", "Voided", "Refunded", else
// "Draft").
Item {
    id: pill

    property string contribution: ""
    readonly property var contributionLook: contribution !== "" ? Looks.contributionPill(contribution) : null
    property string label: contributionLook ? contributionLook.label : ""
    property color color: contributionLook ? contributionLook.color : Theme.primary
    property string iconName: contributionLook ? contributionLook.icon : ""
    readonly property color foreground: Theme.dark ? Looks.blendTowardWhite(color, 0.35) : color

    implicitWidth: row.implicitWidth + 18
    implicitHeight: row.implicitHeight + 8

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(pill.color.r, pill.color.g, pill.color.b, Theme.dark ? 0.22 : 0.11)
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        AppIcon {
            visible: pill.iconName !== ""
            name: pill.iconName
            size: 13
            color: pill.foreground
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: pill.label
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            // 11.5 px: pixel sizes are whole, so the point size of 96 logical dots an inch.
            font.pointSize: 11.5 * 72 / 96
            font.weight: Font.Bold
            font.letterSpacing: 0.2
            color: pill.foreground
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
