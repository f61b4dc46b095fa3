import QtQuick
import Solvendara

// A thin line of work under way whose end is unknown: a stretch of `color` runs along a
// faint track. Set `running`; it shows and moves only while running (an idle list draws no
// frames) and says `text` to screen readers.
Item {
    id: line

    property bool running: false
    property color color: Theme.primary
    property string text: ""

    implicitWidth: 200
    implicitHeight: 3
    visible: running
    clip: true

    Accessible.role: Accessible.ProgressBar
    Accessible.name: text

    Rectangle {
        anchors.fill: parent
        color: line.color
        opacity: 0.18
    }

    Rectangle {
        id: stretch
        property real phase: 0
        width: line.width * 0.35
        height: line.height
        x: -width + phase * (line.width + width)
        color: line.color

        NumberAnimation on phase {
            from: 0
            to: 1
            duration: 1100
            easing.type: Easing.InOutQuad
            loops: Animation.Infinite
            running: line.running && line.visible
        }
    }
}
