import QtQuick
import Solvendara

// A sheet for the host's tests: shows its label and finishes with what the test sets.
BottomSheet {
    property string label: ""
    property var request: null
    property var result: null

    Text {
        objectName: "probeLabel"
        width: 300
        text: label
    }
}
