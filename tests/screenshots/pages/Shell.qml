import QtQuick
import Solvendara

// The navigation shell of a user with every destination: a bar on narrow windows, the rail
// on wide ones, over the demo church's register.
Item {
    RouterView {
        anchors.fill: parent
    }

    Component.onCompleted: {
        AppTour.finish()
        testKit.openDemoChurch()
    }
    // The register is shown once the demo church is open.
    Timer {
        interval: 50
        repeat: true
        running: true
        onTriggered: {
            if (!testKit.demoChurchOpen())
                return
            stop()
            testKit.signIn({ canViewMembers: true, canViewGiving: true })
            Router.go("/members")
        }
    }
}
