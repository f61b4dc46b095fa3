import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    id: window
    width: 1200
    height: 800
    visible: true
    title: "Solvendara: Offerdane"
    Material.theme: Material.Light

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: Page {}
    }
}
