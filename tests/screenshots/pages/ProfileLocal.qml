import QtQuick
import Solvendara

// The profile of a church user over the church file; with `sheet` the password change
// with a refused new password.
Item {
    id: root

    property bool sheet: false

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: ProfileScreen {}
    }
    Component.onCompleted: testKit.accountSignInLocal()
    Timer {
        interval: 50
        repeat: true
        running: true
        onTriggered: {
            if (!testKit.accountSignedIn())
                return
            stop()
            loader.active = true
            if (root.sheet) {
                loader.item.changeSheet.open()
                loader.item.changeSheet.model.current = "Psalm2345"
                loader.item.changeSheet.model.next = "psalmsss"
                loader.item.changeSheet.model.confirmation = "psalmsss"
                loader.item.changeSheet.model.save()
            }
        }
    }
}
