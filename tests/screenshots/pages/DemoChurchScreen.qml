import QtQuick
import Solvendara

// A screen over the demo church: the kit's demo scope is opened first, then `screen` is
// made with `route` (or what `makeRoute` gives, for ids read from the church);
// `ready(item)` lets a page set it up further.
Item {
    id: root

    property Component screen
    property var route: ({})
    property var makeRoute: null
    property var item: null
    signal ready(var item)

    Component.onCompleted: testKit.openDemoChurch()
    Timer {
        interval: 20
        repeat: true
        running: true
        onTriggered: {
            if (!testKit.demoChurchReady())
                return
            stop()
            root.item = root.screen.createObject(root, { route: root.makeRoute ? root.makeRoute() : root.route, width: root.width, height: root.height })
            root.ready(root.item)
        }
    }
}
