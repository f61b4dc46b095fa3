import QtQuick
import QtQuick.Templates as T
import Solvendara

// A modal dialog in the theme's dialog settings: an optional icon over the title, the
// `message` (or any content given as children) and the action buttons (put them in
// `actions`, right-aligned). Escape and a tap outside reject it; Enter presses the
// `defaultButton`, unless the focus is on another button, which Enter presses itself.
T.Dialog {
    id: dialog

    property string iconName: ""
    property color iconColor: Theme.primary
    property string message: ""
    property alias actions: actionRow.data
    // One of the actions, or none.
    property Item defaultButton: null

    function pressDefault(event) {
        if ((event.modifiers & ~Qt.KeypadModifier) !== 0 || !defaultButton || !defaultButton.enabled || !defaultButton.visible) {
            event.accepted = false
            return
        }
        // A held key presses it once.
        if (!event.isAutoRepeat)
            defaultButton.clicked()
    }

    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    width: parent ? Math.min(parent.width - 48, 440) : 440
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    padding: 24
    topPadding: 16
    bottomPadding: 8

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth, implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.32)
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing: Theme.easeOut }
        NumberAnimation { property: "scale"; from: 0.92; to: 1; duration: 200; easing: Theme.easeOutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 }
    }

    background: Rectangle {
        radius: Theme.dialog.radius
        color: Theme.dialog.color
    }

    header: Column {
        topPadding: 24
        leftPadding: 24
        rightPadding: 24
        spacing: 16
        AppIcon {
            visible: dialog.iconName !== ""
            name: dialog.iconName
            size: 24
            color: dialog.iconColor
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Text {
            width: dialog.width - 48
            visible: text !== ""
            text: dialog.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: dialog.iconName !== "" ? Text.AlignHCenter : Text.AlignLeft
            font: Theme.headlineSmall
            color: Theme.onSurface
        }
    }

    contentItem: Column {
        // Holds the focus while the dialog is open, so Enter reaches the default button.
        focus: true
        Keys.onReturnPressed: function (event) { dialog.pressDefault(event) }
        Keys.onEnterPressed: function (event) { dialog.pressDefault(event) }
        spacing: 12
        Text {
            width: dialog.availableWidth
            visible: text !== ""
            text: dialog.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
            lineHeight: 1.15
        }
    }

    footer: Item {
        implicitHeight: actionRow.implicitHeight + 40
        implicitWidth: actionRow.implicitWidth + 48
        Row {
            id: actionRow
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.top: parent.top
            anchors.topMargin: 16
            spacing: 8
        }
    }
}
