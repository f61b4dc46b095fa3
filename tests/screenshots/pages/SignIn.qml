import QtQuick
import Solvendara

// The sign-in screen after an expired session: the banner and every option of the server.
Item {
    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: LoginScreen {}
    }
    Component.onCompleted: testKit.accountSignOut("Your session has expired. Please sign in again.")
    Timer {
        interval: 100
        running: true
        onTriggered: loader.active = true
    }
}
