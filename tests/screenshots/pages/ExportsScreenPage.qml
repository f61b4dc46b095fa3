import QtQuick
import Solvendara

// The export screen over the demo church: contributions of this year, posted only; with
// `noRights` for a church user who may read none of the lists.
Item {
    id: root

    property bool noRights: false

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: ExportsScreen { context: testKit.contextFor("ExportsScreen") }
    }
    Component.onCompleted: root.noRights ? testKit.scopeSignInWithoutRights() : testKit.scopeSignInDemo(0)
    Timer {
        interval: 20
        repeat: true
        running: true
        onTriggered: {
            if (!testKit.scopeSignedIn())
                return
            if (!loader.active) {
                loader.active = true
                return
            }
            if (loader.item.model.state === ExportsScreenViewModel.Loading)
                return
            stop()
            if (root.noRights)
                return
            loader.item.model.chooseKind("contributions")
            loader.item.model.thisYear()
            loader.item.model.chooseStatus("posted")
        }
    }
}
