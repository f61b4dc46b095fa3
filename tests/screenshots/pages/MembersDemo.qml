import QtQuick
import Solvendara

// A members screen over the demo church: "list", "profile", "form" (an empty save, so the
// messages show) or "picker".
Item {
    id: root

    property string screen: "list"

    Component { id: listPage; MembersScreen { context: testKit.contextFor("MembersScreen") } }
    Component { id: profilePage; MemberDetailScreen { context: testKit.contextFor("MemberDetailScreen"); route: { "arguments": { "id": "1" } } } }
    Component { id: formPage; MemberFormScreen { context: testKit.contextFor("MemberFormScreen"); route: { "arguments": {} } } }
    Component { id: pickerPage; Item { MemberPickerSheet { id: sheet; model: testKit.memberPicker(); Component.onCompleted: open() } } }

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: root.screen === "profile" ? profilePage : root.screen === "form" ? formPage
                       : root.screen === "picker" ? pickerPage : listPage
    }
    Component.onCompleted: testKit.openDemoChurch()
    Timer {
        interval: 50
        repeat: true
        running: true
        onTriggered: {
            if (!testKit.demoChurchOpen())
                return
            stop()
            loader.active = true
            if (root.screen === "form")
                Qt.callLater(function () { loader.item.model.save() })
        }
    }
}
