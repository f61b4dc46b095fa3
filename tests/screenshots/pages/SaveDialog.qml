import QtQuick
import Solvendara

// The export screen's save dialog as Qt Quick draws it where the desktop offers none: in the
// folder of the last save, with the suggested name ready to save.
Rectangle {
    id: root

    property var request: null
    readonly property bool ready: loader.item !== null && loader.item.busy

    color: Theme.background

    Text { x: 24; y: 24; text: "Export data"; font: Theme.headlineSmall; color: Theme.onSurface }

    Loader {
        id: loader
        anchors.fill: parent
        // Made once the page is in its window: the dialog shows in the window its host has
        // when it is made.
        active: root.Window.window !== null
        sourceComponent: DialogHost {}
        onLoaded: {
            testKit.writeFile("Exports/2026/members-2026-02-01.xlsx", "x")
            testKit.writeFile("Exports/2026/Giving by fund/giving-2026-02-01.csv", "x")
            const file = testKit.writeFile("Exports/2026/contributions-2026-02-05.xlsx", "x")
            Dialogs.leftFolder("save", file)
            root.request = Dialogs.post("save", "Save contributions-2026-03-05.xlsx", "", "contributions-2026-03-05.xlsx")
        }
    }

    Component.onDestruction: if (request && !request.answered) request.answer(null)
}
