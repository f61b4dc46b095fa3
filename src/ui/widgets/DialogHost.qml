import QtQuick
import Solvendara

// Answers the window's Dialogs one at a time: the delete confirmation, the question before
// a file is replaced, the share sheet, the save-file dialog and a notice to read. Place one in
// the root window.
Item {
    id: host

    readonly property var request: Dialogs.current
    readonly property bool busy: confirm.visible || share.visible || notice.visible || saving

    property bool saving: false

    function showNext() {
        const r = Dialogs.current
        if (!r || r.answered || busy)
            return
        if (r.kind === "confirmDelete" || r.kind === "confirmReplace") {
            confirm.request = r
            confirm.open()
        } else if (r.kind === "notice") {
            notice.request = r
            notice.open()
        } else if (r.kind === "share") {
            share.request = r
            share.open()
        } else if (r.kind === "save") {
            saveDialog.request = r
            saveDialog.title = r.title
            saveDialog.suggestedName = r.fileName
            saving = true
            saveDialog.ask()
        } else {
            r.answer(null)
        }
    }

    onRequestChanged: Qt.callLater(showNext)
    Component.onCompleted: Qt.callLater(showNext)
    // A question shown when the window goes is dismissed.
    Component.onDestruction: {
        if (confirm.request && !confirm.request.answered)
            confirm.request.answer(false)
        for (const r of [share.request, notice.request, saveDialog.request]) {
            if (r && !r.answered)
                r.answer(null)
        }
        // Qt Quick's file dialog is a popup of the window: it would stay on screen.
        if (saveDialog.visible)
            saveDialog.close()
    }

    AppDialog {
        id: confirm
        objectName: "confirmDeleteDialog"

        property var request: null
        readonly property bool replacing: request !== null && request.kind === "confirmReplace"

        function answer(value) {
            if (request)
                request.answer(value)
            close()
        }

        iconName: replacing ? "warning" : "delete_outline"
        iconColor: Theme.error
        // A second press of Enter, or a held one, never deletes a record.
        defaultButton: keepRecord
        title: request ? request.title : ""
        message: request ? request.message : ""
        onClosed: {
            if (request && !request.answered)
                request.answer(false)
            request = null
            Qt.callLater(host.showNext)
        }

        actions: [
            TextButton {
                id: keepRecord
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: confirm.answer(false)
            },
            FilledButton {
                objectName: confirm.replacing ? "replaceButton" : "deleteButton"
                text: confirm.replacing ? "Replace" : "Delete"
                color: Theme.error
                foreground: Theme.onError
                width: Math.max(110, implicitWidth)
                implicitHeight: 44
                onClicked: confirm.answer(true)
            }
        ]
    }

    AppDialog {
        id: notice
        objectName: "noticeDialog"

        property var request: null

        iconName: "warning"
        iconColor: Theme.error
        title: request ? request.title : ""
        message: request ? request.message : ""
        onClosed: {
            if (request && !request.answered)
                request.answer(null)
            request = null
            Qt.callLater(host.showNext)
        }

        actions: [
            FilledButton {
                objectName: "okButton"
                text: "OK"
                width: Math.max(96, implicitWidth)
                implicitHeight: 44
                onClicked: notice.close()
            }
        ]
    }

    BottomSheet {
        id: share
        objectName: "shareSheet"

        property var request: null

        function answer(value) {
            if (request)
                request.answer(value)
            close()
        }

        onClosed: {
            if (request && !request.answered)
                request.answer(null)
            request = null
            Qt.callLater(host.showNext)
        }

        contentItem: Column {
            spacing: 4
            Text {
                x: 24
                width: parent.width - 48
                text: share.request ? share.request.title : ""
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font: Theme.titleMedium
                color: Theme.onSurface
                bottomPadding: 8
            }
            ListTile {
                objectName: "saveCopyEntry"
                x: 8
                width: parent.width - 16
                iconName: "download"
                text: "Save a copy"
                onClicked: share.answer("save")
            }
            ListTile {
                objectName: "openEntry"
                x: 8
                width: parent.width - 16
                iconName: "open_in_new"
                text: "Open in another app"
                onClicked: share.answer("open")
            }
            Item { width: 1; height: 8 }
            OutlinedButton {
                objectName: "cancelButton"
                x: 24
                width: parent.width - 48
                text: "Cancel"
                onClicked: share.answer(null)
            }
        }
    }

    AppFileDialog {
        id: saveDialog
        objectName: "saveDialog"

        property var request: null

        kind: "save"
        onAccepted: finish(selectedFile)
        onRejected: finish(null)
        onFailed: finish(null, true)
        // A dialog closed in a way that sent neither answer is a cancel.
        onVisibleChanged: if (!visible && request) Qt.callLater(finish, null)

        function finish(value, failed) {
            if (request && !request.answered) {
                if (failed)
                    request.fail()
                else
                    request.answer(value)
            }
            request = null
            host.saving = false
            Qt.callLater(host.showNext)
        }
    }
}
