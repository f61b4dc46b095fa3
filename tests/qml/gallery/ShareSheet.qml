import QtQuick
import Solvendara

// The share sheet of a document over a page.
Rectangle {
    width: 900
    height: 640
    color: Theme.background

    property var request: null

    Text { x: 24; y: 24; text: "Document viewer"; font: Theme.headlineSmall; color: Theme.onSurface }
    DialogHost { anchors.fill: parent }

    Component.onCompleted: request = Dialogs.post("share", "Church council minutes: March 2024.pdf")
    Component.onDestruction: if (request && !request.answered) request.answer(null)
}
