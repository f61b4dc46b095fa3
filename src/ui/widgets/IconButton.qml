import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Solvendara

// A round icon-only button (back, actions, the three-dot menu) with an optional tooltip;
// a button that opens a menu hides its tooltip while the menu is open (showTooltip).
T.AbstractButton {
    id: control

    property string iconName: ""
    property color color: Theme.onSurfaceVariant
    property real iconSize: 24
    property string tooltip: ""
    property bool showTooltip: true

    implicitWidth: 40
    implicitHeight: 40
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: tooltip

    ToolTip.visible: tooltip !== "" && hovered && showTooltip
    ToolTip.delay: 600
    ToolTip.text: tooltip

    contentItem: AppIcon {
        name: control.iconName
        size: control.iconSize
        color: control.enabled ? control.color : Qt.rgba(control.color.r, control.color.g, control.color.b, 0.38)
    }

    background: Item {
        FocusRing { objectName: "focusRing"; control: control; shapeRadius: width / 2 }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: control.color
            opacity: control.pressed ? 0 : (control.visualFocus ? 0.12 : (control.hovered && control.enabled ? 0.08 : 0))
        }
        RoundedClip {
            anchors.fill: parent
            radius: width / 2
            active: ink.showing
            Ripple {
                id: ink
                anchors.fill: parent
                pressed: control.pressed
                pressX: control.pressX
                pressY: control.pressY
                color: Qt.rgba(control.color.r, control.color.g, control.color.b, 0.16)
            }
        }
    }
}
