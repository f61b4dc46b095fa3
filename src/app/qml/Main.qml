import QtQuick
import QtQuick.Controls
import Solvendara

// The root view: the router's pages in the current theme, the first-run tour above them.
ThemedWindow {
    id: window

    width: 1200
    height: 800
    visible: true
    title: "Solvendara: Offerdane"

    // Only the theme setting restyles the window; the router and its pages stay.
    Binding {
        target: Theme
        property: "mode"
        value: TavrilonAppState.themeMode
    }

    RouterView {
        id: pages
        anchors.fill: parent
    }

    TourOverlay {
        anchors.fill: parent
    }
}
