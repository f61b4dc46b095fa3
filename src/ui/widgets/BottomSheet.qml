import QtQuick
import QtQuick.Templates as T
import Solvendara

// A modal bottom sheet: at most 640 wide and centred, its top corners rounded, a drag
// handle at the top; it slides up from the bottom of the window and closes on Escape or a
// tap outside. Content goes in as children; it takes the height it needs, at most 90% of
// the window (scroll inside when more is needed).
T.Popup {
    id: sheet

    property bool showHandle: Theme.sheet.showHandle
    // 0 hidden below the window .. 1 fully up; the entrance and exit animate it.
    property real reveal: 1
    readonly property real handleSpace: showHandle ? 36 : 16

    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    width: parent ? Math.min(parent.width, 640) : 640
    height: parent ? Math.min(implicitHeight, parent.height * 0.9) : implicitHeight
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? parent.height - height * reveal : 0
    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    topPadding: handleSpace
    bottomPadding: 16
    leftPadding: 0
    rightPadding: 0

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.32)
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }

    enter: Transition {
        NumberAnimation { property: "reveal"; from: 0; to: 1; duration: 280; easing: Theme.easeOutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "reveal"; from: 1; to: 0; duration: 200; easing: Theme.easeInCubic }
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: Theme.sheet.topRadius
            color: Theme.sheet.color
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Math.min(parent.height, Theme.sheet.topRadius)
            color: Theme.sheet.color
        }
        Rectangle {
            visible: sheet.showHandle
            width: 32
            height: 4
            radius: 2
            anchors.horizontalCenter: parent.horizontalCenter
            y: 16
            color: Qt.rgba(Theme.onSurfaceVariant.r, Theme.onSurfaceVariant.g, Theme.onSurfaceVariant.b, 0.4)
        }
    }
}
