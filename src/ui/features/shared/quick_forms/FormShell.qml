import QtQuick
import QtQuick.Controls
import Solvendara

// The frame of a quick form: the title, the fields (each followed by 14 px; they take only
// the height they need and scroll when the sheet is shorter) and the submit bar. The
// fields are checked only when the button is pressed, never while typing.
Item {
    id: shell

    property FormShellViewModel form: null
    default property alias fields: fieldColumn.data

    implicitWidth: 560
    implicitHeight: heading.implicitHeight + 16 + fieldColumn.height + bar.implicitHeight

    Text {
        id: heading
        objectName: "formTitle"
        x: 20
        width: parent.width - 40
        text: shell.form ? shell.form.title : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.titleLarge
        color: Theme.onSurface
    }

    Flickable {
        id: list
        anchors.top: heading.bottom
        anchors.topMargin: 16
        anchors.bottom: bar.top
        width: parent.width
        contentWidth: width
        contentHeight: fieldColumn.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        ScrollIndicator.vertical: ScrollIndicator {}

        Column {
            id: fieldColumn
            x: 20
            width: list.width - 40
            spacing: 14
            bottomPadding: 14
            // Every field takes the full width.
            onChildrenChanged: {
                for (let i = 0; i < children.length; ++i)
                    children[i].width = Qt.binding(function() { return fieldColumn.width })
            }
        }
    }

    SaveBar {
        id: bar
        anchors.bottom: parent.bottom
        width: parent.width
        label: shell.form ? shell.form.submitLabel : ""
        busy: shell.form ? shell.form.busy : false
        press: function() { if (shell.form) shell.form.submit() }
    }
}
