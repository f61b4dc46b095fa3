import QtQuick
import Solvendara

// A placeholder box of loading content; it pulses while shown and rests while hidden, or
// while `running` is false (a placeholder out of sight). Without a width it takes the parent's.
Rectangle {
    id: box

    property bool running: true

    implicitWidth: parent ? parent.width : 0
    implicitHeight: 16
    radius: 10
    color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.07)

    SequentialAnimation on opacity {
        running: box.visible && box.running
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 850 }
        NumberAnimation { from: 1; to: 0; duration: 850 }
    }
}
