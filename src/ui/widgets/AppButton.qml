import QtQuick
import QtQuick.Templates as T
import Solvendara

// The one button of the theme's four kinds; FilledButton, TonalButton, OutlinedButton and
// TextButton pick their settings. `color`, `foreground` and `borderColor` override the
// kind's colours (the red "Delete" of a confirmation). A disabled button turns grey unless it is busy.
T.Button {
    id: control

    property var style: Theme.filledButton
    property string iconName: ""
    property color color: style.color
    property color foreground: style.foreground
    property color borderColor: style.borderColor
    // Keeps the enabled colours while input is refused (a save bar at work).
    property bool busy: false
    // A small spinner in place of the icon while the button's action runs.
    property bool spinning: false
    readonly property bool hasLeading: iconName !== "" || spinning
    readonly property bool filled: style.color.a > 0
    readonly property bool active: enabled || busy
    readonly property color shownColor: active ? color : (filled ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.12) : "transparent")
    readonly property color shownForeground: active ? foreground : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.38)

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(style.height, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: filled || style.borderWidth > 0 ? 24 : 12
    rightPadding: leftPadding
    topPadding: 0
    bottomPadding: 0
    spacing: 8
    // Spelled out so the style's uppercase button font does not show through.
    font: Qt.font({ family: style.font.family, pixelSize: style.font.pixelSize, weight: style.font.weight,
                    letterSpacing: style.font.letterSpacing, capitalization: Font.MixedCase })
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true

    contentItem: Item {
        // From the parts' own sizes: the label's width follows the button's.
        implicitWidth: (control.hasLeading ? 20 + (label.text !== "" ? control.spacing : 0) : 0) + (label.text !== "" ? label.implicitWidth : 0)
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: control.spacing
            AppIcon {
                visible: control.iconName !== "" && !control.spinning
                name: control.iconName
                size: 20
                color: control.shownForeground
                anchors.verticalCenter: parent.verticalCenter
            }
            Spinner {
                visible: control.spinning
                size: 18
                stroke: 2
                color: control.filled ? control.foreground : control.shownForeground
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: label
                visible: text !== ""
                text: control.text
                font: control.font
                color: control.shownForeground
                textFormat: Text.PlainText
                elide: Text.ElideRight
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, control.availableWidth - (control.hasLeading ? 28 : 0))
            }
        }
    }

    background: Item {
        implicitHeight: control.style.height
        FocusRing { objectName: "focusRing"; control: control; shapeRadius: control.style.radius }
        Rectangle {
            anchors.fill: parent
            radius: control.style.radius
            color: control.shownColor
            border.width: control.style.borderWidth
            border.color: control.borderColor
        }
        Rectangle {
            anchors.fill: parent
            radius: control.style.radius
            color: control.foreground
            opacity: control.pressed ? 0 : (control.visualFocus ? 0.12 : (control.hovered && control.enabled ? 0.08 : 0))
        }
        RoundedClip {
            anchors.fill: parent
            radius: control.style.radius
            active: ink.showing
            Ripple {
                id: ink
                anchors.fill: parent
                pressed: control.pressed
                pressX: control.pressX
                pressY: control.pressY
                color: Qt.rgba(control.foreground.r, control.foreground.g, control.foreground.b, 0.16)
            }
        }
    }
}
