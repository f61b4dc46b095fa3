import QtQuick
import QtQuick.Controls
import Solvendara

// The root view: the router's pages in the current theme, the first-run tour above them,
// the window's questions and toasts.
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

    // The sheets screens open, the record actions' questions and the toasts of every screen.
    SheetHost {
        anchors.fill: parent
    }
    DialogHost {
        anchors.fill: parent
    }
    ToastHost {
        anchors.fill: parent
    }
}
