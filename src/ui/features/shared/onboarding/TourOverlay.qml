import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Solvendara

// The first-run tour over the whole window: the backdrop with a hole around the current
// step's slice of its target, and the step's card beside it. A tap outside the card goes
// to the next step.
Item {
    id: overlay

    property AppTour tour: AppTour
    // Bumped when the hole must follow its target again.
    property int layoutTick: 0

    readonly property var step: tour.showing && tour.stepIndex < tour.steps.length ? tour.steps[tour.stepIndex] : null
    readonly property var hole: {
        layoutTick
        width
        height
        return holeOf(step)
    }
    readonly property rect cardPlace: tour.cardRect(hole, width, height, card.implicitHeight)

    function holeOf(step) {
        if (!step || !step.target)
            return null
        const target = step.target
        if (!target.visible || target.width <= 0 || target.height <= 0)
            return null
        const place = target.mapToItem(null, 0, 0)
        return tour.holeRect(Qt.rect(place.x, place.y, target.width, target.height), step.index, step.count)
    }

    visible: tour.showing
    opacity: 0

    function follow() {
        if (overlay.tour.showing) {
            overlay.layoutTick++
            fadeIn.restart()
        } else {
            fadeIn.stop()
            overlay.opacity = 0
        }
    }

    // The window makes the overlay after its first frame: a tour already showing fades in.
    Component.onCompleted: if (tour.showing) follow()

    Connections {
        target: overlay.tour
        function onShowingChanged() { overlay.follow() }
        function onStepIndexChanged() { overlay.layoutTick++ }
        function onRelayoutRequested() { overlay.layoutTick++ }
    }

    NumberAnimation {
        id: fadeIn
        target: overlay
        property: "opacity"
        from: 0
        to: 1
        duration: 260
    }

    MouseArea {
        anchors.fill: parent
        onClicked: overlay.tour.next()
    }

    // Escape closes the tour as "Skip tour" does.
    Shortcut {
        sequence: "Escape"
        enabled: overlay.tour.showing
        onActivated: overlay.tour.finish()
    }

    HolePainter {
        objectName: "tour-backdrop"
        anchors.fill: parent
        hole: overlay.hole
    }

    Rectangle {
        objectName: "tour-outline"
        visible: overlay.hole !== null
        x: overlay.hole ? overlay.hole.x : 0
        y: overlay.hole ? overlay.hole.y : 0
        width: overlay.hole ? overlay.hole.width : 0
        height: overlay.hole ? overlay.hole.height : 0
        radius: 26
        color: "transparent"
        border.color: "white"
        border.width: 2
    }

    SoftShadow {
        anchors.fill: card
        radius: card.radius
        offsetY: 6
        blur: 24
        color: Qt.rgba(0, 0, 0, 0.28)
    }

    Rectangle {
        id: card
        objectName: "tour-card"
        x: overlay.cardPlace.x
        y: overlay.cardPlace.y
        width: overlay.cardPlace.width
        implicitHeight: content.implicitHeight + 16 + 10
        height: implicitHeight
        radius: 24
        color: Theme.surface

        // Taps on the card that miss its buttons do nothing.
        MouseArea {
            anchors.fill: parent
        }

        Column {
            id: content
            x: 18
            y: 16
            width: card.width - 18 - 12
            spacing: 6

            Row {
                width: parent.width
                spacing: 8

                AppIcon {
                    id: stepIcon
                    name: overlay.step ? overlay.step.icon : ""
                    color: Theme.primary
                    anchors.verticalCenter: parent.verticalCenter
                }

                Text {
                    objectName: "tour-title"
                    width: parent.width - stepIcon.width - progress.width - 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: overlay.step ? overlay.step.title : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                }

                Text {
                    id: progress
                    objectName: "tour-progress"
                    anchors.verticalCenter: parent.verticalCenter
                    text: overlay.step ? (overlay.tour.stepIndex + 1) + "/" + overlay.step.count : ""
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    color: Theme.muted
                }
            }

            Text {
                objectName: "tour-body"
                width: parent.width
                text: overlay.step ? overlay.step.body : ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                lineHeight: 1.4
                font: Theme.bodyMedium
                color: Theme.muted
            }

            Item {
                width: parent.width
                height: next.implicitHeight

                TextButton {
                    objectName: "tour-skip"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Skip tour"
                    onClicked: overlay.tour.finish()
                }

                FilledButton {
                    id: next
                    objectName: "tour-next"
                    anchors.right: parent.right
                    text: overlay.tour.stepIndex + 1 >= overlay.tour.steps.length ? "Done" : "Next"
                    onClicked: overlay.tour.next()
                }
            }
        }
    }
}
