import QtQuick
import Solvendara

// The insights tab scrolled down: its content passes under the tab bar, never over it.
Item {
    id: root

    property bool ready: false
    property var page: null

    function find(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    DemoChurchScreen {
        anchors.fill: parent
        route: ({ screen: "GivingScreen", arguments: {} })
        screen: Component { GivingScreen { context: testKit.contextFor("GivingScreen") } }
        onReady: item => { item.currentTab = 2; root.page = item }
    }

    Timer {
        interval: 50
        repeat: true
        running: root.page !== null && !root.ready
        onTriggered: {
            const list = root.find(root.page, "insightsList")
            if (list && list.visible && list.contentHeight > list.height + 420) {
                list.contentY = 420
                root.ready = true
            }
        }
    }
}
