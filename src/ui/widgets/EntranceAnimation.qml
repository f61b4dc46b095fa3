import QtQuick
import Solvendara

// The staggered entrance of a list item: wrap the item; after index × 40 ms (index clamped
// to 0..8) it fades in over 320 ms while rising from 8% of its height below its place. It
// plays once, when first shown. The wrapper takes its child's size.
Item {
    id: entrance

    property int index: 0
    readonly property int delay: Looks.entranceDelay(index)
    default property alias content: holder.data
    property real progress: 0

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        width: entrance.width
        height: entrance.height
        opacity: entrance.progress
        transform: Translate { y: (1 - slide.value) * 0.08 * entrance.height }
    }

    QtObject {
        id: slide
        property real value: 0
    }

    SequentialAnimation {
        running: true
        PauseAnimation { duration: entrance.delay }
        ParallelAnimation {
            NumberAnimation { target: entrance; property: "progress"; from: 0; to: 1; duration: 320; easing: Theme.easeOut }
            NumberAnimation { target: slide; property: "value"; from: 0; to: 1; duration: 320; easing: Theme.easeOutCubic }
        }
    }
}
