import QtQuick
import QtQuick.Templates as T
import Solvendara

// The extended floating action button: an icon and a label on the primary colour, lifted
// by a small shadow. Without text it is the round-cornered square of the icon alone.
T.Button {
    id: control

    property string iconName: "add"

    implicitWidth: Math.max(56, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 56
    leftPadding: text !== "" ? 16 : 0
    rightPadding: text !== "" ? 20 : 0
    // Spelled out so the style's uppercase button font does not show through.
    font: Qt.font({ family: Theme.fab.labelFont.family, pixelSize: Theme.fab.labelFont.pixelSize, weight: Theme.fab.labelFont.weight,
                    letterSpacing: Theme.fab.labelFont.letterSpacing, capitalization: Font.MixedCase })
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 12
            AppIcon {
                name: control.iconName
                size: 24
                color: Theme.fab.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                visible: control.text !== ""
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: Theme.fab.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    background: Item {
        SoftShadow {
            anchors.fill: box
            radius: box.radius
            offsetY: control.pressed ? 3 : Theme.fab.elevation
            blur: control.hovered ? 12 : 8
            color: Qt.rgba(0, 0, 0, 0.24)
        }
        FocusRing { objectName: "focusRing"; control: control; shapeRadius: Theme.fab.radius }
        Rectangle {
            id: box
            anchors.fill: parent
            radius: Theme.fab.radius
            color: Theme.fab.color
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.fab.radius
            color: Theme.fab.foreground
            opacity: control.pressed ? 0 : (control.visualFocus ? 0.12 : (control.hovered ? 0.08 : 0))
        }
        RoundedClip {
            anchors.fill: parent
            radius: Theme.fab.radius
            active: ink.showing
            Ripple {
                id: ink
                anchors.fill: parent
                pressed: control.pressed
                pressX: control.pressX
                pressY: control.pressY
                color: Qt.rgba(Theme.fab.foreground.r, Theme.fab.foreground.g, Theme.fab.foreground.b, 0.16)
            }
        }
    }
}
