import QtQuick
import Solvendara

// The navigation shell of a user with every destination: a bar on narrow windows, the rail
// on wide ones.
Item {
    RouterView {
        anchors.fill: parent
    }

    Component.onCompleted: {
        AppTour.finish()
        testKit.signIn({ canViewMembers: true, canViewGiving: true })
        Router.go("/members")
    }
}
