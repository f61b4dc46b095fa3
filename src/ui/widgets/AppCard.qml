import QtQuick
import Solvendara

// A theme card (radius 20, thin outline, no elevation) in `color`, around its children
// inset by the paddings (18 on every side). With `tap` (a function) it answers taps with
// ink. Children size themselves (width: parent.width); the card takes their height. Content
// that reaches the edges (padding 0) is clipped to the rounded shape.
Item {
    id: card

    property var tap: null
    property color color: Theme.card.color
    property real padding: 18
    property real leftPadding: padding
    property real rightPadding: padding
    property real topPadding: padding
    property real bottomPadding: padding
    property bool clipContent: leftPadding === 0 || rightPadding === 0 || topPadding === 0 || bottomPadding === 0
    readonly property bool tappable: typeof tap === "function"
    readonly property alias pressed: area.pressed
    default property alias content: inner.data

    implicitWidth: inner.childrenRect.width + leftPadding + rightPadding
    implicitHeight: inner.childrenRect.height + topPadding + bottomPadding

    Rectangle {
        anchors.fill: parent
        radius: Theme.card.radius
        color: card.color
    }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: card.tappable
        hoverEnabled: card.tappable
        cursorShape: card.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: card.tap()
    }

    RoundedClip {
        anchors.fill: parent
        radius: Theme.card.radius
        active: card.clipContent || ink.showing
        Rectangle {
            anchors.fill: parent
            // Rounded itself: the clip around it is off while no ink shows.
            radius: Theme.card.radius
            color: Theme.onSurface
            opacity: card.tappable && area.containsMouse && !area.pressed ? 0.04 : 0
        }
        Ripple {
            id: ink
            anchors.fill: parent
            pressed: area.pressed
            pressX: area.mouseX
            pressY: area.mouseY
        }
        Item {
            id: inner
            x: card.leftPadding
            y: card.topPadding
            width: card.width - card.leftPadding - card.rightPadding
            height: card.height - card.topPadding - card.bottomPadding
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: Theme.card.radius
        color: "transparent"
        border.width: Theme.card.borderWidth
        border.color: Theme.card.borderColor
    }
}
