import QtQuick
import Solvendara

// A screen over the kit's scope: signs in `who` ("operator", "server", "demo" or "noRights")
// unless that user is signed in already, waits until they are, then shows `screen`; `prepare`
// runs on it. The scope's sheets show in the page's host. The picture waits for `ready`.
Item {
    id: root

    property string who: "operator"
    property Component screen
    property var prepare: null
    readonly property bool ready: loader.status === Loader.Ready
    readonly property alias host: sheetHost

    function signedInAsAsked() {
        if (root.who === "demo")
            return testKit.demoChurchReady()
        const names = { operator: "operator@solvendara.test", server: "admin@grace.test", noRights: "usher@grace.test" }
        return testKit.scopeUserName() === names[root.who]
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: root.screen
        onLoaded: if (typeof root.prepare === "function") root.prepare(item)
    }
    SheetHost {
        id: sheetHost
        anchors.fill: parent
    }

    Component.onCompleted: {
        // The page before (the other theme's) may have signed in the same user already.
        if (root.signedInAsAsked())
            return
        if (root.who === "operator")
            testKit.scopeSignInOperator()
        else if (root.who === "server")
            testKit.scopeSignInServerAdmin()
        else if (root.who === "demo")
            testKit.scopeSignInDemo(0)
        else
            testKit.scopeSignInWithoutRights()
    }
    Timer {
        interval: 20
        repeat: true
        running: !loader.active
        onTriggered: loader.active = root.signedInAsAsked()
    }
}
