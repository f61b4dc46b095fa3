import QtQuick
import QtQuick.Shapes
import Solvendara

// Pull-to-refresh around a list: put the Flickable (ListView, GridView…) inside as a child.
// A pull past `threshold` (80 px) and release runs `refresh` once; a Spinner shows until it
// ends: when refresh returns a task (a QmlTask or anything with then()), until that
// settles; and while `busy` is true (bind the view model's flag). The list can be dragged
// even when its rows fit. `indicatorOffset` moves the indicator down (below a header).
Item {
    id: root

    property Flickable flickable: null
    // A function; its result, if it has then(), is waited for.
    property var refresh: null
    property bool busy: false
    property real threshold: 80
    property real indicatorOffset: 0
    readonly property bool refreshing: running || busy
    // How far the list is pulled below its top.
    readonly property real pull: flickable ? Math.max(0, flickable.originY - flickable.topMargin - flickable.contentY) : 0

    property bool running: false
    // One refresh per pull: set again once the list is back at its top.
    property bool armed: true

    signal triggered()

    function start() {
        if (!armed || refreshing)
            return
        armed = false
        running = true
        triggered()
        let result = null
        if (typeof refresh === "function")
            result = refresh()
        if (result && typeof result.then === "function")
            result.then(function() { root.running = false })
        else
            running = false
    }

    function findFlickable() {
        for (let i = 0; i < children.length; ++i) {
            if (children[i] instanceof Flickable)
                return children[i]
        }
        return null
    }

    onFlickableChanged: {
        if (!flickable)
            return
        flickable.flickableDirection = Flickable.VerticalFlick
        flickable.boundsBehavior = Flickable.DragOverBounds
    }
    onPullChanged: if (pull === 0 && flickable && !flickable.dragging) armed = true
    Component.onCompleted: if (!flickable) flickable = findFlickable()

    Connections {
        target: root.flickable
        function onDraggingChanged() {
            if (!root.flickable.dragging && root.pull >= root.threshold)
                root.start()
        }
    }

    Item {
        id: indicator
        z: 10
        width: 40
        height: 40
        x: (root.width - width) / 2
        property real travel: root.refreshing ? 40 : Math.min(root.pull, root.threshold * 1.25) * 0.8
        y: root.indicatorOffset - height + travel
        opacity: root.refreshing ? 1 : Math.min(1, root.pull / (root.threshold * 0.5))
        visible: opacity > 0
        Behavior on travel { enabled: !root.flickable || !root.flickable.dragging; NumberAnimation { duration: 200; easing: Theme.easeOutCubic } }
        Behavior on opacity { enabled: !root.flickable || !root.flickable.dragging; NumberAnimation { duration: 150 } }

        SoftShadow {
            anchors.fill: disc
            radius: disc.radius
            offsetY: 2
            blur: 8
            color: Qt.rgba(0, 0, 0, 0.22)
        }
        Rectangle {
            id: disc
            anchors.fill: parent
            radius: width / 2
            color: Theme.surface
            border.width: 1
            border.color: Theme.outlineVariant
        }
        Spinner {
            anchors.centerIn: parent
            visible: root.refreshing
            size: 24
            stroke: 2.5
            color: Theme.primary
        }
        // While pulling: an arc that closes as the pull nears the threshold.
        Shape {
            anchors.fill: parent
            visible: !root.refreshing
            rotation: Math.min(1, root.pull / root.threshold) * 270
            ShapePath {
                strokeColor: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, root.pull >= root.threshold ? 1 : 0.6)
                strokeWidth: 2.5
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: 20
                    centerY: 20
                    radiusX: 10.75
                    radiusY: 10.75
                    startAngle: -90
                    sweepAngle: 20 + Math.min(1, root.pull / root.threshold) * 250
                }
            }
        }
    }
}
