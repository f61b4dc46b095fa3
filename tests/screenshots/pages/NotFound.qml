import QtQuick
import Solvendara

// A location no route takes, over the shell.
Item {
    RouterView {
        anchors.fill: parent
    }

    Component.onCompleted: {
        AppTour.finish()
        testKit.signIn({ canViewMembers: true, canViewGiving: true })
        Router.go("/nowhere")
    }
}
