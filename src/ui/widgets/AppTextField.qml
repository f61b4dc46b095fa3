import QtQuick
import QtQuick.Templates as T
import Solvendara

// A filled text field in the theme's input settings: a floating `label`, an optional
// leading icon and `prefix` (shown once the label floats), the hint as placeholderText and
// `errorText` under the frame. The view model checks the fields on submit and hands each
// its errorText.
T.TextField {
    id: control

    property string label: ""
    property string errorText: ""
    property string iconName: ""
    property string prefix: ""
    readonly property bool floated: activeFocus || text.length > 0 || preeditText.length > 0
    readonly property real contentLeft: iconName !== "" ? 48 : Theme.input.paddingLeft

    implicitWidth: Math.max(200, implicitBackgroundWidth + leftInset + rightInset)
    implicitHeight: contentHeight + topPadding + bottomPadding

    leftPadding: contentLeft + (prefixText.visible ? prefixText.implicitWidth : 0)
    rightPadding: Theme.input.paddingRight
    topPadding: label !== "" ? Theme.input.paddingTop + 8 : Theme.input.paddingTop
    bottomPadding: (label !== "" ? Theme.input.paddingBottom - 6 : Theme.input.paddingBottom) + frame.errorSpace

    font: Theme.bodyLarge
    color: enabled ? Theme.onSurface : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.38)
    selectionColor: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.35)
    selectedTextColor: Theme.onSurface
    placeholderTextColor: Theme.input.hintColor
    verticalAlignment: TextInput.AlignTop
    hoverEnabled: true

    cursorDelegate: Rectangle {
        width: 2
        color: control.errorText !== "" ? Theme.error : Theme.primary
        visible: control.activeFocus && !control.readOnly && blink.on
        Timer {
            id: blink
            property bool on: true
            interval: 530
            repeat: true
            running: control.activeFocus
            onRunningChanged: on = true
            onTriggered: on = !on
        }
    }

    background: InputFrame {
        id: frame
        implicitHeight: 56
        enabled: control.enabled
        focused: control.activeFocus
        hovered: control.hovered
        errorText: control.errorText
    }

    AppIcon {
        visible: control.iconName !== ""
        name: control.iconName
        size: 22
        x: 14
        y: (frame.frameHeight - height) / 2
        color: frame.hasError ? Theme.error : Theme.listTile.iconColor
    }

    Text {
        id: prefixText
        visible: control.prefix !== "" && control.floated
        x: control.contentLeft
        y: control.topPadding
        text: control.prefix
        textFormat: Text.PlainText
        font: control.font
        color: Theme.onSurfaceVariant
    }

    Text {
        x: control.leftPadding
        y: control.topPadding
        width: control.availableWidth
        visible: control.text.length === 0 && control.preeditText.length === 0 && (control.label === "" || control.activeFocus)
        text: control.placeholderText
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: control.font
        color: control.placeholderTextColor
    }

    FloatingLabel {
        visible: control.label !== ""
        x: control.contentLeft
        width: control.width - x - Theme.input.paddingRight
        text: control.label
        floated: control.floated
        focused: control.activeFocus
        hasError: frame.hasError
        frameHeight: frame.frameHeight
    }
}
