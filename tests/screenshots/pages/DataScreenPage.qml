import QtQuick
import Solvendara
import SolvendaraTest

// The data screen: `mode` "demo", or "local" with a recon's report (not at par) and its
// first section opened.
Item {
    id: root

    property string mode: "demo"

    DataTestScope { id: scope }

    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: DataScreen { context: scope.contextFor("DataScreen") }
    }
    Timer {
        id: start
        interval: 20
        repeat: true
        running: true
        onTriggered: {
            if (!scope.restored)
                return
            stop()
            if (root.mode === "local")
                scope.signInLocal()
            else
                scope.signInDemo()
            show.start()
        }
    }
    Timer {
        id: show
        interval: 20
        repeat: true
        onTriggered: {
            if (!scope.signedIn || (root.mode === "local" && !scope.connected))
                return
            stop()
            loader.active = true
            if (root.mode === "local")
                recon.start()
        }
    }
    Timer {
        id: recon
        interval: 50
        repeat: true
        property bool asked: false
        onTriggered: {
            const button = root.find(loader.item, "run-recon")
            if (!button)
                return
            if (!asked) {
                asked = true
                button.clicked()
                return
            }
            const report = root.find(loader.item, "sync-report")
            if (!report || !report.visible)
                return
            stop()
            const row = root.find(loader.item, "section-row")
            if (row)
                row.clicked()
        }
    }
}
