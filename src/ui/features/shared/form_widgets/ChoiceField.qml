import QtQuick
import Solvendara

// A choice among a few items as chips: the label, the chips in wrapping rows and the error
// line. `items` are {label, key}; the chip whose key equals `value` is selected. Tapping any
// chip, the selected one too, emits selected(key); the field never clears the choice.
Item {
    id: field

    property string label: ""
    property var items: []
    property var value: null
    property string errorText: ""

    signal selected(var key)

    implicitWidth: 360
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        Text {
            width: parent.width
            text: field.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.labelMedium
            color: Theme.onSurfaceVariant
        }
        Item { width: 1; height: 8 }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: field.items
                delegate: ChoiceChip {
                    required property var modelData
                    text: modelData.label
                    selected: modelData.key === field.value
                    onClicked: field.selected(modelData.key)
                }
            }
        }
        Text {
            objectName: "choiceError"
            visible: field.errorText !== ""
            leftPadding: 4
            topPadding: 6
            width: parent.width
            text: field.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodySmall
            color: Theme.error
        }
    }
}
