import QtQuick
import QtQuick.Templates as T
import Solvendara

// The giver of a gift in an input frame: a member-search icon while empty, else the member's
// initials and "<name>  ·  <number>". It opens nothing itself: tapped() lets the form pick.
T.AbstractButton {
    id: field

    property string label: ""
    property bool chosen: false
    property string name: ""
    property string shownText: ""
    property string errorText: ""

    signal tapped()

    implicitWidth: 200
    implicitHeight: 56 + frame.errorSpace
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    onClicked: tapped()
    padding: 0

    background: InputFrame {
        id: frame
        enabled: field.enabled
        focused: field.visualFocus
        hovered: field.hovered
        errorText: field.errorText
    }

    contentItem: Item {
        AppIcon {
            visible: !field.chosen
            name: "person_search"
            size: 22
            x: 14
            y: (frame.frameHeight - height) / 2
            color: frame.hasError ? Theme.error : Theme.listTile.iconColor
        }
        InitialsAvatar {
            visible: field.chosen
            name: field.name
            size: 28
            x: 11
            y: (frame.frameHeight - height) / 2
        }
        FloatingLabel {
            x: 48
            width: parent.width - x - 16
            text: field.label
            floated: field.chosen
            focused: field.visualFocus
            hasError: frame.hasError
            frameHeight: frame.frameHeight
        }
        Text {
            x: 48
            y: 26
            width: parent.width - x - 16
            visible: field.chosen
            text: field.shownText
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.bodyLarge
            color: Theme.onSurface
        }
    }
}
