import QtQuick
import Solvendara

// The logo at 32, 92 and 160 on the theme's background and on the brand gradient, the
// wordmark, the tags and the header ornaments.
Rectangle {
    id: page
    color: Theme.background

    Row {
        x: 24
        y: 24
        spacing: 24

        Rectangle {
            width: 510
            height: 770
            radius: 24
            color: Theme.surface
            border.color: Theme.outlineVariant

            Column {
                x: 32
                y: 32
                spacing: 36
                Row {
                    spacing: 40
                    AppLogo { size: 32; anchors.verticalCenter: parent.verticalCenter }
                    AppLogo { size: 92; anchors.verticalCenter: parent.verticalCenter }
                    AppLogo { size: 160; anchors.verticalCenter: parent.verticalCenter }
                }
                AppWordmark { size: 44 }
                AppWordmark { size: 64 }
                Row {
                    spacing: 16
                    ProductTag {}
                    Text { text: "ProductTag"; font: Theme.bodySmall; color: Theme.muted }
                }
            }
        }

        BrandSurface {
            width: 520
            height: 770
            radius: 24

            HeaderOrnaments {}

            Column {
                x: 32
                y: 32
                spacing: 36
                Row {
                    spacing: 40
                    AppLogo { size: 32; onDark: true; anchors.verticalCenter: parent.verticalCenter }
                    AppLogo { size: 92; onDark: true; anchors.verticalCenter: parent.verticalCenter }
                    AppLogo { size: 160; onDark: true; anchors.verticalCenter: parent.verticalCenter }
                }
                AppWordmark { size: 44; onDark: true }
                AppWordmark { size: 64; onDark: true }
                ProductTag { onDark: true }
            }
        }
    }
}
