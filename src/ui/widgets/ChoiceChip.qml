import QtQuick
import QtQuick.Templates as T
import Solvendara

// A choice chip in the theme's chip settings: no check mark; selected, it is filled with the
// primary colour and its label turns bold primary. Tapping a selected chip still clicks.
T.AbstractButton {
    id: control

    property bool selected: false
    property string iconName: ""
    readonly property color labelColor: selected ? Theme.chip.selectedLabelColor : Theme.chip.labelColor

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 34
    leftPadding: iconName !== "" ? 8 : 14
    rightPadding: 14
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.RadioButton
    Accessible.checked: selected

    contentItem: Row {
        spacing: 6
        AppIcon {
            visible: control.iconName !== ""
            name: control.iconName
            size: 18
            color: control.selected ? Theme.chip.selectedLabelColor : Theme.onSurfaceVariant
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: control.text
            textFormat: Text.PlainText
            font: control.selected ? Theme.chip.selectedLabelFont : Theme.chip.labelFont
            color: control.enabled ? control.labelColor : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.38)
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Item {
        FocusRing { objectName: "focusRing"; control: control; shapeRadius: Theme.chip.radius }
        Rectangle {
            anchors.fill: parent
            radius: Theme.chip.radius
            color: control.selected ? Theme.chip.selectedColor : "transparent"
            border.width: control.selected ? 0 : 1
            border.color: Theme.chip.borderColor
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.chip.radius
            color: Theme.onSurface
            opacity: control.pressed ? 0 : (control.visualFocus ? 0.12 : (control.hovered ? 0.06 : 0))
        }
        RoundedClip {
            anchors.fill: parent
            radius: Theme.chip.radius
            active: ink.showing
            Ripple {
                id: ink
                anchors.fill: parent
                pressed: control.pressed
                pressX: control.pressX
                pressY: control.pressY
            }
        }
    }
}
