import QtQuick
import Solvendara

// The label of an input frame: it rests in the middle of the empty frame and floats to its
// top, smaller, once the field has focus or a value.
Text {
    id: label

    property bool floated: false
    property bool focused: false
    property bool hasError: false
    property real frameHeight: 56
    property real restingSize: Theme.bodyLarge.pixelSize
    // 0 resting, 1 floated; only this fraction is animated and the place and size follow
    // it. A Behavior on y would start an animation while the frame's new height is being
    // passed on; starting one steps the theme's blend at once, which moves the field's
    // padding, and so its height, in the middle of that update: a binding loop.
    property real lift: floated ? 1 : 0
    readonly property real restingY: (frameHeight - height) / 2

    textFormat: Text.PlainText
    elide: Text.ElideRight
    font.family: Theme.fontFamily
    font.pixelSize: restingSize + (12 - restingSize) * lift
    font.weight: Font.Normal
    color: hasError ? Theme.error : (focused ? Theme.primary : Theme.input.labelColor)
    y: restingY + (8 - restingY) * lift

    Behavior on lift { NumberAnimation { duration: 150; easing: Theme.easeOut } }
}
