import QtQuick
import Solvendara

// The filled frame of the theme's text input, shared by AppTextField, DropdownField and
// DateField: the fill, the border of the state and the error line below. Lay it out with
// the control's background size; errorSpace is the room the error line takes under it.
Item {
    id: frame

    property bool focused: false
    property bool hovered: false
    property string errorText: ""
    readonly property bool hasError: errorText !== ""
    readonly property real errorSpace: hasError ? errorLine.implicitHeight + 6 : 0
    readonly property real frameHeight: height - errorSpace
    readonly property color accent: hasError ? Theme.input.errorBorderColor : Theme.input.focusedBorderColor

    Rectangle {
        width: frame.width
        height: frame.frameHeight
        radius: Theme.input.radius
        color: Theme.input.fill
        border.width: !frame.enabled ? 0
                      : frame.focused ? (frame.hasError ? Theme.input.focusedErrorBorderWidth : Theme.input.focusedBorderWidth)
                      : (frame.hasError ? Theme.input.errorBorderWidth : Theme.input.borderWidth)
        border.color: !frame.enabled ? "transparent"
                      : frame.hasError ? Theme.input.errorBorderColor
                      : frame.focused ? Theme.input.focusedBorderColor : Theme.input.borderColor
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.onSurface
            opacity: frame.hovered && !frame.focused && frame.enabled ? 0.04 : 0
        }
    }

    Text {
        id: errorLine
        x: Theme.input.paddingLeft
        y: frame.frameHeight + 6
        width: frame.width - Theme.input.paddingLeft - Theme.input.paddingRight
        visible: frame.hasError
        text: frame.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.bodySmall
        color: Theme.error
    }
}
