import QtQuick
import QtQuick.Templates as T
import Solvendara

// A tappable date in an input frame: the label, a calendar icon before and an expand icon
// after, and the date as Fmt.date shows it; without a value the label sits inside the empty
// frame. It opens nothing itself: tapped() lets the caller open the DatePicker.
T.AbstractButton {
    id: field

    property string label: ""
    // A date (JavaScript, QDate or "yyyy-MM-dd"), or null for none.
    property var value: null
    property string errorText: ""
    readonly property string shownText: value === null || value === undefined ? "" : Fmt.date(value)

    signal tapped()

    implicitWidth: 200
    implicitHeight: 56 + frame.errorSpace
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    // Like a button: a click, Space or Enter opens the picker.
    onClicked: tapped()

    background: InputFrame {
        id: frame
        enabled: field.enabled
        focused: field.visualFocus
        hovered: field.hovered
        errorText: field.errorText
    }

    contentItem: Item {
        AppIcon {
            id: lead
            name: "calendar_today"
            size: 22
            x: 14
            y: (frame.frameHeight - height) / 2
            color: frame.hasError ? Theme.error : Theme.listTile.iconColor
        }
        FloatingLabel {
            x: 48
            width: parent.width - x - 44
            text: field.label
            floated: field.shownText !== ""
            focused: field.visualFocus
            hasError: frame.hasError
            frameHeight: frame.frameHeight
        }
        Text {
            objectName: "dateText"
            x: 48
            y: field.label !== "" ? 26 : (frame.frameHeight - height) / 2
            width: parent.width - x - 44
            text: field.shownText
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
                pressed: field.pressed
                pressX: field.pressX
                pressY: field.pressY
            }
        }
    }
    padding: 0
}
