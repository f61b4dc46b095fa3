import QtQuick
import QtQuick.Templates as T
import Solvendara

// The member chooser of the quick forms: a tappable field with the label, the chosen
// member's text (or the label inside the empty frame), a person-search icon before and an
// expand icon after. It opens nothing itself: tapped() lets the form open the picker.
T.AbstractButton {
    id: tile

    property string label: ""
    property string memberText: ""
    property string errorText: ""

    signal tapped()

    implicitWidth: 200
    implicitHeight: 56 + frame.errorSpace
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    onClicked: tapped()

    background: InputFrame {
        id: frame
        enabled: tile.enabled
        focused: tile.visualFocus
        hovered: tile.hovered
        errorText: tile.errorText
    }

    contentItem: Item {
        AppIcon {
            name: "person_search"
            size: 22
            x: 14
            y: (frame.frameHeight - height) / 2
            color: frame.hasError ? Theme.error : Theme.listTile.iconColor
        }
        FloatingLabel {
            x: 48
            width: parent.width - x - 44
            text: tile.label
            floated: tile.memberText !== ""
            focused: tile.visualFocus
            hasError: frame.hasError
            frameHeight: frame.frameHeight
        }
        Text {
            objectName: "memberText"
            x: 48
            y: 26
            width: parent.width - x - 44
            text: tile.memberText
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.bodyLarge
            color: Theme.onSurface
        }
        AppIcon {
            name: "expand_more"
            size: 24
            x: parent.width - width - 12
            y: (frame.frameHeight - height) / 2
            color: Theme.onSurfaceVariant
        }
        RoundedClip {
            width: parent.width
            height: frame.frameHeight
            radius: Theme.input.radius
            active: ink.showing
            Ripple {
                id: ink
                anchors.fill: parent
                pressed: tile.pressed
                pressX: tile.pressX
                pressY: tile.pressY
            }
        }
    }
}
