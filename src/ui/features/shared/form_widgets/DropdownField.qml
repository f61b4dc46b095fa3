import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Solvendara

// A dropdown in an input frame with a floating label and an optional leading icon. `items`
// are {label, key}; the item whose key equals `value` is shown, none shows the label inside
// the frame. Choosing an entry emits changed(key); the view model sets `value`. The open
// menu has corner radius 16, one line an entry, cut with an ellipsis. `errorText` is the
// validator's answer, which the view model gives on submit.
T.ComboBox {
    id: field

    property string label: ""
    property var items: []
    property var value: null
    property string errorText: ""
    property string iconName: ""
    readonly property real contentLeft: iconName !== "" ? 48 : Theme.input.paddingLeft

    signal changed(var key)

    function indexOfKey(key) {
        for (let i = 0; i < items.length; ++i) {
            if (items[i].key === key)
                return i
        }
        return -1
    }

    // The entry of `value`, -1 for none: the only thing the field shows.
    readonly property int chosenIndex: indexOfKey(value)

    model: items
    textRole: "label"
    valueRole: "key"
    currentIndex: chosenIndex
    displayText: chosenIndex >= 0 ? items[chosenIndex].label : ""
    // A combo box moves to its first entry by itself when its entries arrive (the code lists
    // load after the form opens), and to the one activated: it always goes back to `value`
    // (once the activation is through), so the field never shows or highlights a choice the
    // view model does not hold.
    function followValue() {
        if (currentIndex !== chosenIndex)
            currentIndex = chosenIndex
    }
    onCurrentIndexChanged: if (currentIndex !== chosenIndex) Qt.callLater(followValue)
    onChosenIndexChanged: currentIndex = chosenIndex
    onActivated: function(index) {
        if (index >= 0 && index < items.length)
            changed(items[index].key)
        followValue()
    }

    implicitWidth: 200
    implicitHeight: 56 + frame.errorSpace
    leftPadding: contentLeft
    rightPadding: 44
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true
    font: Theme.bodyLarge

    background: InputFrame {
        id: frame
        enabled: field.enabled
        focused: field.activeFocus || field.popup.visible
        hovered: field.hovered
        errorText: field.errorText
    }

    contentItem: Item {
        Text {
            objectName: "dropdownText"
            y: field.label !== "" ? 26 : (frame.frameHeight - height) / 2
            width: parent.width
            text: field.displayText
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: field.font
            color: field.enabled ? Theme.onSurface : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.38)
        }
    }

    indicator: AppIcon {
        name: "arrow_drop_down"
        size: 24
        x: field.width - width - 12
        y: (frame.frameHeight - height) / 2
        color: Theme.onSurfaceVariant
    }

    AppIcon {
        visible: field.iconName !== ""
        name: field.iconName
        size: 22
        x: 14
        y: (frame.frameHeight - height) / 2
        color: frame.hasError ? Theme.error : Theme.listTile.iconColor
    }

    FloatingLabel {
        visible: field.label !== ""
        x: field.contentLeft
        width: field.width - x - 44
        text: field.label
        floated: field.displayText !== ""
        focused: frame.focused
        hasError: frame.hasError
        frameHeight: frame.frameHeight
    }

    delegate: T.ItemDelegate {
        id: entry
        required property var modelData
        required property int index
        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: 48
        leftPadding: 16
        rightPadding: 16
        hoverEnabled: true
        highlighted: field.highlightedIndex === index
        contentItem: Text {
            text: entry.modelData.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            verticalAlignment: Text.AlignVCenter
            font: entry.index === field.currentIndex ? Theme.labelLarge : Theme.bodyLarge
            color: entry.index === field.currentIndex ? Theme.primary : Theme.onSurface
        }
        background: Rectangle {
            color: Theme.onSurface
            opacity: entry.pressed ? 0.12 : (entry.highlighted || entry.hovered ? 0.06 : 0)
        }
    }

    popup: T.Popup {
        y: frame.frameHeight + 4
        width: field.width
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 320)
        topPadding: 8
        bottomPadding: 8
        leftPadding: 0
        rightPadding: 0
        margins: 8

        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 }
        }

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: field.delegateModel
            currentIndex: field.highlightedIndex
            highlightMoveDuration: 0
            ScrollIndicator.vertical: ScrollIndicator {}
        }

        background: Item {
            SoftShadow {
                anchors.fill: menuBox
                radius: menuBox.radius
                offsetY: 4
                blur: 16
                color: Qt.rgba(0, 0, 0, 0.18)
            }
            Rectangle {
                id: menuBox
                anchors.fill: parent
                radius: 16
                color: Theme.dialog.color
                border.width: 1
                border.color: Theme.outlineVariant
            }
        }
    }
}
