import QtQuick
import Solvendara

// Shows the window's Sheets: each request becomes its QML file (a BottomSheet or another
// Popup) with the request's properties, opened at once; sheets stack. When one closes, its
// `result` (null unless the sheet set one) finishes the request and the sheet goes.
// Place one in the root window.
Item {
    id: host

    // The sheets on screen with their requests, oldest first.
    property var shown: []

    function present(request) {
        const component = Qt.createComponent(request.source)
        if (component.status !== Component.Ready) {
            console.warn("Sheet could not be loaded:", request.source, component.errorString())
            request.finish(null)
            return
        }
        const sheet = component.createObject(host, request.properties)
        if (!sheet) {
            console.warn("Sheet could not be made:", request.source)
            request.finish(null)
            return
        }
        if ("request" in sheet)
            sheet.request = request
        const entry = { sheet: sheet, request: request }
        // A sheet still open when the host goes closes as it is destroyed, after the host.
        sheet.closed.connect(function () { if (host) host.finishSheet(entry) })
        shown = shown.concat([entry])
        sheet.open()
    }

    function finishSheet(entry) {
        shown = shown.filter(e => e !== entry)
        const result = entry.sheet.result === undefined ? null : entry.sheet.result
        entry.sheet.destroy()
        entry.request.finish(result)
    }

    Connections {
        target: Sheets
        function onRequested(request) { host.present(request) }
    }

    // Sheets still up when the window goes are dismissed.
    Component.onDestruction: {
        for (const entry of shown)
            entry.request.finish(null)
    }
}
