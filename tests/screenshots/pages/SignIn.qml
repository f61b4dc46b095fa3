import QtQuick
import Solvendara

// The sign-in screen after an expired session: the banner and every option of the server.
Item {
    readonly property bool ready: loader.status === Loader.Ready

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: LoginScreen { context: testKit.contextFor("LoginScreen") }
    }
    // The screen takes the message of the sign-out that is in place when it is made: after
    // the kit's restore, never before.
    Timer {
        property bool asked: false
        interval: 50
        repeat: true
        running: true
        onTriggered: {
            if (!testKit.accountRestored())
                return
            if (!asked) {
                testKit.accountSignOut("Your session has expired. Please sign in again.")
                asked = true
                return
            }
            stop()
            loader.active = true
        }
    }
}
