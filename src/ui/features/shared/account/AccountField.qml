import QtQuick
import QtQuick.Controls
import Solvendara

// A text field of the account pages: the shared field with its floating label, the rule's
// message under it, and else its helper line (or the hint while it is empty and focused).
// A field with a hint keeps the room of its line, so the page does not move when the
// focus comes or goes.
Column {
    id: root

    property alias text: field.text
    property alias field: field
    property string label: ""
    property string hint: ""
    property string helper: ""
    property string error: ""
    property string iconName: ""
    property bool secret: false
    property bool revealed: false
    property bool showEye: false
    property string eyeTooltip: ""
    property int inputHints: Qt.ImhNone
    property int maximumLength: 32767
    signal accepted()
    signal eyeClicked()

    spacing: 4

    AppTextField {
        id: field
        width: parent.width
        label: root.label
        iconName: root.iconName
        errorText: root.error
        echoMode: root.secret && !root.revealed ? TextInput.Password : TextInput.Normal
        passwordCharacter: "\u2022"
        inputMethodHints: root.inputHints
        maximumLength: root.maximumLength
        rightPadding: root.showEye ? 48 : Theme.input.paddingRight
        onAccepted: root.accepted()

        ToolButton {
            objectName: "eye"
            visible: root.showEye
            Accessible.name: root.eyeTooltip
            anchors.right: parent.right
            y: (56 - height) / 2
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
        objectName: "helper"
        visible: root.error.length === 0 && (root.helper.length > 0 || root.hint.length > 0)
        opacity: root.helper.length > 0 || field.text.length === 0 && field.activeFocus ? 1 : 0
        width: parent.width
        leftPadding: 16
        text: root.helper.length > 0 ? root.helper : root.hint
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: Theme.bodySmall
        color: Theme.muted
    }
}
