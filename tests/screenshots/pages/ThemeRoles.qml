import QtQuick
import Solvendara

// Every colour role of the current theme, the brand palette and the colours with a meaning.
Rectangle {
    id: page
    color: Theme.background

    component Swatch: Rectangle {
        id: swatch
        property string label
        property color fill
        width: 184
        height: 76
        radius: 14
        color: fill
        border.color: Theme.outlineVariant
        border.width: 1
        readonly property bool darkFill: (0.299 * fill.r + 0.587 * fill.g + 0.114 * fill.b) * fill.a + (1 - fill.a) * (Theme.dark ? 0 : 1) < 0.55
        Column {
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 10
            Text { text: swatch.label; font: Theme.labelLarge; color: swatch.darkFill ? "white" : "#1F1A1D" }
            Text { text: swatch.fill.toString().toUpperCase(); font: Theme.bodySmall; color: swatch.darkFill ? "#DDFFFFFF" : "#AA1F1A1D" }
        }
    }

    component Section: Column {
        property string title
        property var entries: []
        spacing: 10
        Text { text: parent.title; font: Theme.titleMedium; color: Theme.onSurface }
        Flow {
            width: page.width - 48
            spacing: 10
            Repeater {
                model: parent.parent.entries
                Swatch { label: modelData[0]; fill: modelData[1] }
            }
        }
    }

    Column {
        x: 24
        y: 20
        spacing: 18

        Text { text: Theme.dark ? "Dark theme" : "Light theme"; font: Theme.headlineSmall; color: Theme.onSurface }

        Section {
            title: "Colour roles"
            entries: [
                ["primary", Theme.primary], ["onPrimary", Theme.onPrimary], ["secondary", Theme.secondary],
                ["tertiary", Theme.tertiary], ["error", Theme.error], ["onError", Theme.onError],
                ["surface", Theme.surface], ["onSurface", Theme.onSurface], ["muted", Theme.muted],
                ["containerLowest", Theme.surfaceContainerLowest], ["containerLow", Theme.surfaceContainerLow],
                ["container", Theme.surfaceContainer], ["containerHigh", Theme.surfaceContainerHigh],
                ["outlineVariant", Theme.outlineVariant], ["background", Theme.background]
            ]
        }

        Section {
            title: "Components"
            entries: [
                ["card", Theme.card.color], ["card border", Theme.card.borderColor], ["input fill", Theme.input.fill],
                ["tonal button", Theme.tonalButton.color], ["chip selected", Theme.chip.selectedColor],
                ["nav bar", Theme.navigationBar.color], ["nav indicator", Theme.navigationBar.indicatorColor],
                ["snack bar", Theme.snackBar.color], ["sheet", Theme.sheet.color]
            ]
        }

        Section {
            title: "Brand palette and meanings"
            entries: [
                ["plum", AppColors.plum], ["pink", AppColors.pink], ["deepPlum", AppColors.deepPlum], ["gold", AppColors.gold],
                ["green · posted", AppColors.posted], ["blue · draft", AppColors.draft], ["amber · refunded", AppColors.refunded],
                ["teal", AppColors.teal], ["coral · negative", AppColors.negative], ["lilac", AppColors.lilac],
                ["red · voided", AppColors.voided]
            ]
        }
    }
}
