import QtQuick
import QtQuick.Templates as T
import Solvendara

// One destination of the navigation bar or rail: the icon on its indicator, the label
// always shown under it. Rest and selected differ by glyph where the font has two, and by
// colour and weight.
T.AbstractButton {
    id: control

    property string label
    property string iconName
    property string selectedIconName
    property bool selected: false

    readonly property var style: Theme.navigationBar

    objectName: "destination-" + label
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    implicitWidth: Math.max(64, caption.implicitWidth + 8)
    implicitHeight: indicator.height + 4 + caption.implicitHeight

    Accessible.name: label
    Accessible.role: Accessible.PageTab

    Rectangle {
        id: indicator
        anchors.horizontalCenter: parent.horizontalCenter
        y: (control.height - control.implicitHeight) / 2
        width: 64
        height: 32
        radius: control.style.indicatorRadius
        color: control.selected ? control.style.indicatorColor
             : control.hovered || control.visualFocus ? Qt.rgba(control.style.iconColor.r, control.style.iconColor.g, control.style.iconColor.b, 0.08)
             : "transparent"

        FocusRing { objectName: "focusRing"; control: control; shapeRadius: control.style.indicatorRadius }

        AppIcon {
            anchors.centerIn: parent
            size: 24
            name: control.selected ? control.selectedIconName : control.iconName
            color: control.selected ? control.style.selectedIconColor : control.style.iconColor
        }
    }

    Text {
        id: caption
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: indicator.bottom
        anchors.topMargin: 4
        text: control.label
        textFormat: Text.PlainText
        font: control.selected ? control.style.selectedLabelFont : control.style.labelFont
        color: control.selected ? control.style.selectedLabelColor : control.style.labelColor
    }
}
