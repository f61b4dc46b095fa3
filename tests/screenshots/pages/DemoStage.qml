import QtQuick
import Solvendara

// Shows `screen` once the kit's demo church is signed in and holds its sample records.
Item {
    id: stage

    property Component screen
    property var properties: ({})
    readonly property alias item: loader.item
    property bool ready: false

    Loader {
        id: loader
        anchors.fill: parent
        active: stage.ready
        sourceComponent: stage.screen
    }
    Timer {
        interval: 20
        repeat: true
        running: true
        onTriggered: {
            if (!testKit.demoChurch())
                return
            stop()
            stage.ready = true
        }
    }
}
