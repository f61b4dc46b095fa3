import QtQuick
import Solvendara

// A filled button that turns into a white spinner while its action runs.
FilledButton {
    id: root

    property string label: ""

    enabled: !busy
    text: busy ? "" : label

    Spinner {
        anchors.centerIn: parent
        visible: root.busy
        size: 22
        stroke: 2.4
        color: "white"
    }
}
