import QtQuick
import Solvendara
import SolvendaraTest

// The connection card after a run that synced and a later one that could not reach the
// church server: the last sync keeps its time and summary, the failure has its own line.
Rectangle {
    id: root

    property int step: 0
    readonly property bool ready: step === 5

    color: Theme.background

    DataTestScope { id: scope }

    Loader {
        id: loader
        x: 24
        y: 24
        width: Math.min(parent.width - 48, 560)
        active: false
        sourceComponent: CoreCard { context: scope.contextFor("ProfileScreen").coreCard }
    }
    Timer {
        interval: 20
        repeat: true
        running: root.step < 5
        onTriggered: {
            const card = loader.item
            if (root.step === 0 && scope.restored) {
                scope.signInLocal()
                root.step = 1
            } else if (root.step === 1 && scope.connected) {
                loader.active = true
                root.step = 2
            } else if (root.step === 2 && card) {
                card.model.syncNow()
                root.step = 3
            } else if (root.step === 3 && !card.model.running && card.model.syncLine !== "") {
                scope.failSyncs()
                card.model.syncNow()
                root.step = 4
            } else if (root.step === 4 && !card.model.running && card.model.problemLine !== "") {
                root.step = 5
            }
        }
    }
}
