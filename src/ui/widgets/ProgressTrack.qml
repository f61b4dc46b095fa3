import QtQuick
import Solvendara

// A rounded progress track: a bar of `color` (lighter at its start) fills `value` (a
// fraction, clamped to 0..1) of it, growing over 900 ms when shown and when value changes.
Item {
    id: track

    property real value: 0
    property color color: Theme.primary
    readonly property real target: Looks.trackFraction(value)
    // The fraction the bar shows now (it follows target).
    property real shown: 0

    implicitWidth: 200
    implicitHeight: 8
    // From where the bar is now to the new target.
    function growToTarget() {
        grow.stop()
        grow.to = target
        grow.start()
    }
    onTargetChanged: growToTarget()
    Component.onCompleted: growToTarget()

    NumberAnimation {
        id: grow
        target: track
        property: "shown"
        duration: 900
        easing: Theme.easeOutCubic
    }

    Rectangle {
        anchors.fill: parent
        radius: track.height / 2
        color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.07)
    }
    Rectangle {
        objectName: "trackBar"
        width: track.width * track.shown
        height: track.height
        visible: width > 0
        radius: track.height / 2
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Looks.blendTowardWhite(track.color, 0.2) }
            GradientStop { position: 1; color: track.color }
        }
    }
}
