import QtQuick
import Solvendara

// The delete confirmation over a page.
Rectangle {
    width: 900
    height: 640
    color: Theme.background

    property var request: null

    Text { x: 24; y: 24; text: "Member profile"; font: Theme.headlineSmall; color: Theme.onSurface }
    DialogHost { anchors.fill: parent }

    Component.onCompleted: request = Dialogs.post("confirmDelete", "Delete Ann Wanjiru?",
        "Their group memberships, follow-ups and documents are deleted too. Members with gifts or pledges cannot be deleted; change their membership status instead.")
    Component.onDestruction: if (request && !request.answered) request.answer(null)
}
