import QtQuick
import Solvendara

// The ink of a pressed control: a circle grows from the press point until it covers the
// control, and fades once the press ends. Bind pressed and the press point, e.g. from a
// MouseArea or TapHandler; wrap it in RoundedClip on a rounded control.
Item {
    id: root

    property bool pressed: false
    property real pressX: width / 2
    property real pressY: height / 2
    property color color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.12)
    // While the ink shows (a RoundedClip around it need only mask then).
    readonly property bool showing: pressed || wave.opacity > 0

    clip: true

    onPressedChanged: {
        if (pressed) {
            fade.stop()
            wave.centerX = pressX
            wave.centerY = pressY
            const dx = Math.max(pressX, width - pressX)
            const dy = Math.max(pressY, height - pressY)
            grow.to = 2 * Math.sqrt(dx * dx + dy * dy)
            wave.size = 0
            wave.opacity = 1
            grow.restart()
        } else {
            fade.restart()
        }
    }

    Rectangle {
        id: wave
        property real centerX: 0
        property real centerY: 0
        property real size: 0
        x: centerX - size / 2
        y: centerY - size / 2
        width: size
        height: size
        radius: size / 2
        color: root.color
        opacity: 0
    }

    NumberAnimation {
        id: grow
        target: wave
        property: "size"
        duration: 300
        easing: Theme.easeOut
    }

    NumberAnimation {
        id: fade
        target: wave
        property: "opacity"
        to: 0
        duration: 250
        easing.type: Easing.OutQuad
    }
}
