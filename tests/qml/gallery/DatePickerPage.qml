import QtQuick
import Solvendara

// The date picker open on a chosen date.
Rectangle {
    width: 800
    height: 720
    color: Theme.background

    DatePicker { id: picker }
    // Popups open only once the page is in a window.
    Timer {
        interval: 0
        running: parent.Window.window !== null
        onTriggered: picker.openWith({ title: "Date of giving", first: new Date(2022, 0, 1), last: new Date(2024, 2, 20), initial: new Date(2024, 2, 5) })
    }
}
