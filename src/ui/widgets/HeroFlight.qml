import QtQuick
import Solvendara

// One shared-element flight: an avatar copy over the window that flies from the rectangle
// `from` (window coordinates) to the item `to`, hiding `to` meanwhile, and then goes.
// Create it with the window's content item as parent.
InitialsAvatar {
    id: flight

    property rect from
    property Item to: null
    property int duration: 300
    readonly property point target: to ? to.mapToItem(null, 0, 0) : Qt.point(0, 0)

    z: 1000
    x: from.x
    y: from.y
    size: from.width

    Component.onCompleted: {
        if (!to) {
            destroy()
            return
        }
        to.opacity = 0
        travel.start()
    }

    ParallelAnimation {
        id: travel
        NumberAnimation { target: flight; property: "x"; to: flight.target.x; duration: flight.duration; easing: Theme.easeOutCubic }
        NumberAnimation { target: flight; property: "y"; to: flight.target.y; duration: flight.duration; easing: Theme.easeOutCubic }
        NumberAnimation { target: flight; property: "size"; to: flight.to ? flight.to.width : flight.size; duration: flight.duration; easing: Theme.easeOutCubic }
        onFinished: {
            if (flight.to)
                flight.to.opacity = 1
            flight.destroy()
        }
    }
}
