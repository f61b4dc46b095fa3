import QtQuick
import Solvendara

// The member import over the demo church with a file whose rows are ready, duplicate and
// wrong; with `importThem` after the import, with `busy` while the file is checked.
Item {
    id: root

    property bool importThem: false
    property bool busy: false

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: ImportScreen {
            context: testKit.contextFor("ImportScreen")
            route: ({ arguments: { kind: "members" } })
        }
    }
    Component.onCompleted: testKit.scopeSignInDemo(root.busy ? 1000 : 0)
    Timer {
        interval: 20
        repeat: true
        running: true
        property bool checking: false
        onTriggered: {
            if (!testKit.scopeSignedIn())
                return
            if (!loader.active) {
                loader.active = true
                loader.item.model.checkFile(testKit.writeImportSheet())
                return
            }
            if (loader.item.model.busy)
                return
            stop()
            if (root.importThem)
                loader.item.model.importReady()
            loader.item.model.chooseFilter(ImportScreenViewModel.AllRows)
        }
    }
}
