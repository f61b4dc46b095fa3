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

    textFormat: Text.PlainText
    elide: Text.ElideRight
    font.family: Theme.fontFamily
    font.pixelSize: floated ? 12 : restingSize
    font.weight: Font.Normal
    color: hasError ? Theme.error : (focused ? Theme.primary : Theme.input.labelColor)
    y: floated ? 8 : (frameHeight - height) / 2

    Behavior on y { NumberAnimation { duration: 150; easing: Theme.easeOut } }
    Behavior on font.pixelSize { NumberAnimation { duration: 150; easing: Theme.easeOut } }
}
