import QtQuick
import Solvendara

// The type scale in the brand font, and the five embedded weights.
Rectangle {
    color: Theme.background

    Column {
        x: 28
        y: 20
        spacing: 8

        Repeater {
            model: [
                ["displaySmall", Theme.displaySmall], ["headlineMedium", Theme.headlineMedium],
                ["headlineSmall", Theme.headlineSmall], ["titleLarge", Theme.titleLarge],
                ["titleMedium", Theme.titleMedium], ["titleSmall", Theme.titleSmall],
                ["bodyLarge", Theme.bodyLarge], ["bodyMedium", Theme.bodyMedium], ["bodySmall", Theme.bodySmall],
                ["labelLarge", Theme.labelLarge], ["labelMedium", Theme.labelMedium], ["labelSmall", Theme.labelSmall]
            ]
            Row {
                spacing: 16
                Text {
                    width: 150
                    anchors.baseline: sample.baseline
                    text: modelData[0] + " " + modelData[1].pixelSize + "/" + modelData[1].weight
                    font: Theme.bodySmall
                    color: Theme.muted
                }
                Text {
                    id: sample
                    text: "Every gift, every member, accounted for"
                    font: modelData[1]
                    color: Theme.onSurface
                }
            }
        }

        Item { width: 1; height: 10 }

        Repeater {
            model: [400, 500, 600, 700, 800]
            Text {
                text: modelData + "  Solvendara · KES 1,500.50 · 5 Mar 2024"
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: modelData
                color: Theme.onSurface
            }
        }
    }
}
