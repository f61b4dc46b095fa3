import QtQuick
import Solvendara

// The record menu open, beside the delete-only and the empty one.
Rectangle {
    width: 640
    height: 360
    color: Theme.background

    AppBar {
        width: parent.width
        title: "Group detail"
        EditDeleteMenu { id: full; editLabel: "Edit group"; edit: function() {}; remove: function() {} }
    }
    Rectangle {
        x: 24
        y: 220
        width: 280
        height: 110
        radius: 20
        color: AppColors.plum
        Text { x: 16; y: 16; text: "On a gradient header"; color: "white"; font: Theme.titleSmall }
        EditDeleteMenu { anchors.right: parent.right; anchors.top: parent.top; color: "white"; remove: function() {} }
        EditDeleteMenu { anchors.left: parent.left; anchors.bottom: parent.bottom }
    }
    // Popups open only once the page is in a window.
    Timer { interval: 0; running: parent.Window.window !== null; onTriggered: full.open() }
}
