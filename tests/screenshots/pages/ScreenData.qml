import QtQuick
import Solvendara

// A home or community page over the screen data kit: the demo church with the rights and
// the dashboard state of `options`, on `tab` of the community page.
Item {
    id: root

    property var options: ({})
    property Component page: null
    property int tab: 0
    property var route: undefined

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: root.page
        onLoaded: {
            if (root.route !== undefined)
                item.route = root.route
            if (item.tabs)
                item.tabs.currentIndex = root.tab
        }
    }
    Component.onCompleted: {
        screenData.setUp(root.options)
        loader.active = true
    }
}
