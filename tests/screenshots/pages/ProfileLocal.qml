import QtQuick
import Solvendara
import SolvendaraTest

// The profile of a church user over the church file and its saved connection; with `sheet`
// the password change with a refused new password, typed into its fields.
Item {
    id: root

    property bool sheet: false
    property bool typed: false
    readonly property bool ready: loader.status === Loader.Ready && (!sheet || typed)

    DataTestScope { id: scope }

    function field(item, name) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            const found = child.objectName === name ? child : field(child, name)
            if (found)
                return found
        }
        return null
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: ProfileScreen { context: scope.contextFor("ProfileScreen") }
    }
    Timer {
        interval: 50
        repeat: true
        running: true
        property bool asked: false
        onTriggered: {
            if (!asked && scope.restored) {
                asked = true
                scope.signInLocal()
            }
            if (!scope.signedIn || !scope.connected)
                return
            stop()
            loader.active = true
            if (root.sheet) {
                const popup = loader.item.changeSheet
                popup.open()
                root.field(popup.contentItem, "current-password").text = "Psalm2345"
                root.field(popup.contentItem, "new-password").text = "psalmsss"
                root.field(popup.contentItem, "confirm-password").text = "psalmsss"
                popup.model.save()
                root.typed = true
            }
        }
    }
}
