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

    // Return and Enter press the focused button as Space does.
    ButtonKeys {
        window: window
    }

    // The desktop's keys: the item the keyboard moves to is scrolled into sight, and Page
    // Up and Page Down scroll the area the focus is in (or the page's, when the page itself
    // has the focus) by a window less a line.
    function scrollingArea(item) {
        for (let p = item; p; p = p.parent) {
            if (p instanceof Flickable && p.visible && p.contentHeight > p.height)
                return p
        }
        return null
    }
    function scrollingAreaIn(item) {
        if (!item || !item.visible)
            return null
        if (item instanceof Flickable && item.contentHeight > item.height)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = scrollingAreaIn(item.children[i])
            if (found)
                return found
        }
        return null
    }
    function scrollTo(area, y) {
        const top = area.originY - area.topMargin
        const bottom = area.originY + area.contentHeight + area.bottomMargin - area.height
        area.contentY = Math.max(top, Math.min(bottom, y))
    }
    onActiveFocusItemChanged: {
        const item = activeFocusItem
        const area = item ? scrollingArea(item.parent) : null
        if (!area)
            return
        const at = item.mapToItem(area.contentItem, 0, 0).y
        const margin = 16
        if (at - margin < area.contentY)
            scrollTo(area, at - margin)
        else if (at + item.height + margin > area.contentY + area.height)
            scrollTo(area, at + item.height + margin - area.height)
    }

    // Escape, the system's Back keys (Alt+Left) and the mouse's Back button do what the top
    // page's back or close button does, so a page that asks before it leaves asks here too.
    // The shell's own screens have no such button: there the keys do nothing.
    function pageBackIn(item) {
        if (!item || !item.visible)
            return null
        if (item.objectName === "page-back")
            return item.enabled ? item : null
        for (let i = 0; i < item.children.length; ++i) {
            const found = pageBackIn(item.children[i])
            if (found)
                return found
        }
        return null
    }
    function goBack() {
        const button = pageBackIn(pages.currentItem)
        if (button)
            button.clicked()
    }

    // Under the pages: only the Back button reaches it, the controls above take the others.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        enabled: !AppTour.showing
        onClicked: window.goBack()
    }

    RouterView {
        id: pages
        anchors.fill: parent

        // Inside an item, so an open popup that closes on Escape (a sheet, a dialog, a menu,
        // the date picker) keeps the keys to itself: it closes, and the page stays.
        Shortcut {
            sequences: [StandardKey.Back, "Escape"]
            enabled: !AppTour.showing
            onActivated: window.goBack()
        }

        Keys.onPressed: function (event) {
            if (event.key !== Qt.Key_PageDown && event.key !== Qt.Key_PageUp)
                return
            const focused = window.activeFocusItem
            const area = window.scrollingArea(focused) || window.scrollingAreaIn(pages.currentItem)
            if (!area)
                return
            const step = Math.max(area.height - 48, 48)
            window.scrollTo(area, area.contentY + (event.key === Qt.Key_PageDown ? step : -step))
            event.accepted = true
        }
    }

    // The tour and the record actions' questions are made once the window has drawn its
    // first frame, so the splash does not wait for them (nor for the dialog module). Each
    // follows a state, so what was asked of it before it was made still shows.
    Loader {
        id: tourLayer
        anchors.fill: parent
        active: false
        asynchronous: true
        source: "../../features/shared/onboarding/TourOverlay.qml"
    }

    // The sheets screens open, the record actions' questions and the toasts of every screen.
    // The sheets and toasts hosts answer signals, so they are there from the start.
    SheetHost {
        anchors.fill: parent
    }
    Loader {
        id: dialogLayer
        anchors.fill: parent
        active: false
        asynchronous: true
        source: "../../widgets/DialogHost.qml"
    }
    ToastHost {
        anchors.fill: parent
    }

    Connections {
        id: firstFrame
        target: window
        function onFrameSwapped() {
            firstFrame.enabled = false
            tourLayer.active = true
            dialogLayer.active = true
        }
    }
}
