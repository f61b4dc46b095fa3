import QtQuick
import Solvendara

// One quick-form sheet open over an empty page: `kind` and `edit` choose the form (see the
// QML tests' quick-form kit); with `submitted` its checks have run once.
Rectangle {
    id: page

    property string kind: "group"
    property bool edit: false
    property bool submitted: false
    property Component sheet: null

    color: Theme.background

    Timer {
        interval: 0
        running: page.Window.window !== null
        onTriggered: {
            const form = quickFormKit.form(page.kind, page.edit)
            const shown = page.sheet.createObject(page, { form: form })
            shown.open()
            if (page.submitted)
                form.submit()
        }
    }
}
