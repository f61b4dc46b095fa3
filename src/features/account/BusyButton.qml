import QtQuick
import QtQuick.Controls
import Solvendara

// A filled button that turns into a white spinner while its action runs.
Button {
    id: root

    property string label: ""
    property bool busy: false

    enabled: !busy
    highlighted: true
    implicitHeight: Theme.filledButton.height
    text: busy ? "" : label
    font.family: Theme.filledButton.font.family
    font.pixelSize: Theme.filledButton.font.pixelSize
    font.weight: Theme.filledButton.font.weight
    font.capitalization: Font.MixedCase

    Spinner {
        anchors.centerIn: parent
        visible: root.busy
        size: 22
        stroke: 2.4
        color: "white"
    }
}
