import QtQuick
import Solvendara

// A quick form in a modal bottom sheet, sized to its content. The opener hands it `form`
// (the C++ model) and `request`; a save closes it with `result` true, a dismissal with null.
// pickDate() opens the date picker; the callback gets the chosen day, nothing on cancel.
BottomSheet {
    id: sheet

    property var request: null
    property var result: null
    property FormShellViewModel form: null
    default property alias fields: shell.fields

    function pickDate(initial, first, last, done) {
        picker.done = done
        picker.openWith({ first: first, last: last, initial: initial })
    }

    onAboutToHide: if (form) form.dismiss()

    contentItem: FormShell {
        id: shell
        form: sheet.form
    }

    // Declared as properties: children would go into the fields.
    readonly property Connections saveWatch: Connections {
        target: sheet.form
        function onSaved() {
            sheet.result = true
            sheet.close()
        }
    }

    readonly property DatePicker datePicker: DatePicker {
        id: picker
        parent: sheet.parent
        property var done: null
        onPicked: function(date) {
            if (typeof done === "function")
                done(date)
        }
    }
}
