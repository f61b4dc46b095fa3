import QtQuick
import Solvendara

// The decoration behind the content of a gradient header: two faint discs and a gold arc.
// It fills its parent and takes no input.
Item {
    anchors.fill: parent
    enabled: false
    clip: true

    OrnamentsPainter {
        anchors.fill: parent
    }
}
