import QtQuick
import QtQuick.Controls
import Solvendara

// A labelled text field of the account pages with its helper line and its rule's message.
// Stands in until the shared form fields exist.
Column {
    id: root

    property alias text: field.text
    property alias field: field
    property string label: ""
    property string hint: ""
    property string helper: ""
    property string error: ""
    property bool secret: false
    property bool revealed: false
    property bool showEye: false
    property string eyeTooltip: ""
    property int inputHints: Qt.ImhNone
    property int maximumLength: 32767
    signal accepted()
    signal eyeClicked()

    spacing: 4

    TextField {
        id: field
        width: parent.width
        placeholderText: root.label
        echoMode: root.secret && !root.revealed ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        inputMethodHints: root.inputHints
        maximumLength: root.maximumLength
        rightPadding: root.showEye ? 48 : leftPadding
        font: Theme.bodyLarge
        onAccepted: root.accepted()

        ToolButton {
            objectName: "eye"
            visible: root.showEye
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            ToolTip.visible: hovered
            ToolTip.text: root.eyeTooltip
            onClicked: root.eyeClicked()
            contentItem: AppIcon {
                name: root.revealed ? "visibility_off" : "visibility"
                size: 22
                color: Theme.muted
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
    Text {
        visible: root.error.length > 0 || root.helper.length > 0 || root.hint.length > 0 && field.text.length === 0 && field.activeFocus
        width: parent.width
        leftPadding: 12
        text: root.error.length > 0 ? root.error : (root.helper.length > 0 ? root.helper : root.hint)
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: Theme.bodySmall
        color: root.error.length > 0 ? Theme.error : Theme.muted
    }
}
