import QtQuick
import Solvendara

// The tour's second step for a user with three destinations: the hole around the middle
// third of the bar, the card above it.
Item {
    RouterView {
        id: pages
        anchors.fill: parent
    }

    TourOverlay {
        anchors.fill: parent
    }

    Timer {
        interval: 50
        running: true
        onTriggered: {
            const shell = pages.get(0)
            AppTour.show(shell.model.tourSteps(shell.navigationBar), true)
            AppTour.next()
        }
    }

    Component.onCompleted: {
        AppTour.finish()
        testKit.forgetTours()
        testKit.signIn({})
        Router.go("/home")
    }
}
