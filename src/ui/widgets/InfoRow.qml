import QtQuick
import Solvendara

// A labelled value of a detail card: the icon, the label and the value, or "—" when the
// value is absent or blank.
Item {
    id: row

    property string iconName: ""
    property string label: ""
    property var value: null
    readonly property string shownValue: Looks.infoValue(value)

    implicitWidth: 320
    implicitHeight: texts.implicitHeight + 20

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.onSurface
        opacity: area.containsMouse && !area.pressed ? 0.04 : 0
    }
    RoundedClip {
        anchors.fill: parent
        radius: 12
        active: ink.showing
        Ripple {
            id: ink
            anchors.fill: parent
            pressed: area.pressed
            pressX: area.mouseX
            pressY: area.mouseY
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
    }

    AppIcon {
        id: icon
        name: row.iconName
        size: 20
        color: Theme.onSurfaceVariant
        anchors.verticalCenter: parent.verticalCenter
    }
    Column {
        id: texts
        anchors.left: icon.right
        anchors.leftMargin: 14
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: row.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.labelSmall
            color: Theme.onSurfaceVariant
        }
        Text {
            objectName: "infoValue"
            width: parent.width
            text: row.shownValue
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.bodyLarge.family
            font.pixelSize: Theme.bodyLarge.pixelSize
            font.letterSpacing: Theme.bodyLarge.letterSpacing
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
    }
}
