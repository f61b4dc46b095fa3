import QtQuick
import Solvendara

// Axis text: weight 600 in on-surface-variant, 11 px (the nearest whole size to 10.5,
// as font sizes here are whole pixels).
Text {
    textFormat: Text.PlainText
    font.family: Theme.fontFamily
    font.pixelSize: 11
    font.weight: 600
    color: Theme.onSurfaceVariant
}
