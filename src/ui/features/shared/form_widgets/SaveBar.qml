import QtQuick
import Solvendara

// The bar under a form with its one full-width button: `label`, or while `busy` a white
// spinner (the button takes no input then); the two cross-fade over 200 ms. `press` is the
// function the button calls; without one the button is disabled.
Rectangle {
    id: bar

    property string label: ""
    property bool busy: false
    property var press: null
    readonly property bool pressable: typeof press === "function"

    implicitWidth: 360
    implicitHeight: button.implicitHeight + 24
    color: Theme.surface
    Component.onCompleted: Toaster.keepClear(bar)

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.outlineVariant
    }

    FilledButton {
        id: button
        objectName: "saveButton"
        x: 16
        y: 12
        width: parent.width - 32
        enabled: bar.pressable && !bar.busy
        busy: bar.busy
        text: ""
        onClicked: if (bar.pressable && !bar.busy) bar.press()

        contentItem: Item {
            implicitHeight: labelText.implicitHeight
            Text {
                id: labelText
                objectName: "saveLabel"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width)
                text: bar.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: button.font
                color: button.shownForeground
                opacity: bar.busy ? 0 : 1
                Behavior on opacity { NumberAnimation { duration: 200 } }
            }
            Spinner {
                objectName: "saveSpinner"
                anchors.centerIn: parent
                size: 22
                stroke: 2.5
                color: "white"
                opacity: bar.busy ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
            }
        }
    }
}
