import QtQuick
import Solvendara

// The shadow, the rounded clip with its ink, spinners and icons.
Rectangle {
    color: Theme.background

    Row {
        x: 32
        y: 32
        spacing: 40

        Item {
            width: 200
            height: 140
            SoftShadow {
                anchors.fill: card
                radius: card.radius
                offsetY: 8
                blur: 28
                color: Qt.rgba(AppColors.plum.r, AppColors.plum.g, AppColors.plum.b, 0.3)
            }
            Rectangle {
                id: card
                anchors.fill: parent
                radius: Theme.card.radius
                color: Theme.card.color
                border.color: Theme.card.borderColor
                Text { anchors.centerIn: parent; text: "SoftShadow"; font: Theme.titleMedium; color: Theme.onSurface }
            }
        }

        RoundedClip {
            width: 200
            height: 140
            radius: 28
            Rectangle { anchors.fill: parent; color: Theme.surfaceContainerHigh }
            Ripple {
                anchors.fill: parent
                pressX: 30
                pressY: 30
                Component.onCompleted: pressed = true
            }
            Text { anchors.centerIn: parent; text: "RoundedClip + Ripple"; font: Theme.labelLarge; color: Theme.onSurface }
        }

        Column {
            spacing: 16
            Row {
                spacing: 16
                Spinner { size: 26; stroke: 2.6; color: AppColors.gold }
                Spinner { size: 36; stroke: 3 }
                Spinner { size: 48; stroke: 5; color: AppColors.green }
            }
            Row {
                spacing: 10
                Repeater {
                    model: ["home", "people", "volunteer_activism", "groups", "person", "search", "sync", "church"]
                    AppIcon { name: modelData; size: 24; color: Theme.primary }
                }
            }
        }
    }

    Row {
        x: 32
        y: 230
        spacing: 16
        Repeater {
            model: [["filled", Theme.filledButton], ["tonal", Theme.tonalButton], ["outlined", Theme.outlinedButton]]
            Rectangle {
                width: 200
                height: modelData[1].height
                radius: modelData[1].radius
                color: modelData[1].color
                border.color: modelData[1].borderColor
                border.width: modelData[1].borderWidth
                Text { anchors.centerIn: parent; text: modelData[0] + " button"; font: modelData[1].font; color: modelData[1].foreground }
            }
        }
    }
}
