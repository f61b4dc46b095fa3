import QtQuick
import QtQuick.Templates as T
import Solvendara

// Shows the Toaster's messages as a floating snack bar at the bottom of the window, above
// sheets and dialogs and clear of the bars along the bottom, each for 4 seconds; a new toast
// replaces the one shown at once. Place one in the root window.
Item {
    id: host

    property int duration: 4000
    readonly property bool showing: toast.opened
    readonly property string message: bubble.message
    readonly property bool error: bubble.error
    // How many toasts were put on screen (each replacing the one before).
    property int presented: 0

    function present(message, error) {
        hideTimer.stop()
        leave.stop()
        bubble.error = error
        bubble.message = message
        bubble.opacity = 0
        ++presented
        if (!toast.opened)
            toast.open()
        arrive.restart()
        hideTimer.restart()
    }

    function dismiss() {
        hideTimer.stop()
        if (toast.opened)
            leave.restart()
    }

    Connections {
        target: Toaster
        function onShown(message, error) { host.present(message, error) }
    }

    Timer {
        id: hideTimer
        interval: host.duration
        onTriggered: host.dismiss()
    }

    // Above the sheets and dialogs, in the window's overlay while it shows, and above the
    // bars kept clear (Toaster.clearance). It takes no clicks: a press on it reaches what
    // lies under it.
    Item {
        id: toast
        objectName: "toast"

        property bool opened: false
        function open() { opened = true }
        function close() { opened = false }

        readonly property Item overlay: T.Overlay.overlay
        parent: opened && overlay ? overlay : host
        visible: opened
        z: 1000
        width: parent ? Math.min(parent.width - 32, 560) : 560
        height: bubble.implicitHeight
        x: parent ? Math.round((parent.width - width) / 2) : 0
        y: parent ? parent.height - height - 16 - Toaster.clearance : 0

        ToastBubble {
            id: bubble
            width: parent.width
            height: parent.height
            transform: Translate { id: lift; y: 0 }
        }
    }

    ParallelAnimation {
        id: arrive
        NumberAnimation { target: bubble; property: "opacity"; from: 0; to: 1; duration: 180; easing: Theme.easeOut }
        NumberAnimation { target: lift; property: "y"; from: 12; to: 0; duration: 220; easing: Theme.easeOutCubic }
    }

    SequentialAnimation {
        id: leave
        NumberAnimation { target: bubble; property: "opacity"; to: 0; duration: 200; easing: Theme.easeInCubic }
        ScriptAction { script: toast.close() }
    }
}
