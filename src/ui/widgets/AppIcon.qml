import QtQuick
import Solvendara

// One glyph of the icon font by its name in the Icons table: AppIcon { name: "home" }.
Text {
    property string name
    property real size: 24

    font.family: Icons.family
    font.pixelSize: size
    text: Icons[name] !== undefined ? Icons[name] : ""
    color: Theme.onSurface
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
