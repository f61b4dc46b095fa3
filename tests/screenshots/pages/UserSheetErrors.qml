import QtQuick
import Solvendara

// A new account in the demo church, pressed with a bad address, a short password and no role.
ScopePage {
    id: root
    who: "demo"
    screen: UsersScreen { context: testKit.contextFor("UsersScreen") }
    prepare: (page) => opener.page = page

    Timer {
        id: opener
        property var page: null
        interval: 20
        repeat: true
        running: page !== null
        onTriggered: {
            if (!page.model.showAddButton)
                return
            stop()
            page.model.addUser()
            filler.start()
        }
    }
    Timer {
        id: filler
        interval: 20
        repeat: true
        onTriggered: {
            if (root.host.shown.length === 0)
                return
            stop()
            const form = root.host.shown[0].sheet.model
            form.email = "jane@"
            form.password = "abc"
            form.save()
        }
    }
}
