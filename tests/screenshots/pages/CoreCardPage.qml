import QtQuick
import Solvendara
import SolvendaraTest

// The connection card of a church user, valid and (below it, a second scope's) paused.
Rectangle {
    id: root

    property bool paused: false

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
        running: true
        property int step: 0
        onTriggered: {
            if (step === 0 && scope.restored) {
                scope.signInLocal()
                step = 1
            } else if (step === 1 && scope.connected) {
                if (root.paused) {
                    scope.endConnection()
                    step = 2
                } else {
                    step = 3
                }
            } else if (step === 2 && !scope.connected) {
                step = 3
            } else if (step === 3) {
                loader.active = true
                stop()
            }
        }
    }
}
