import QtQuick
import QtQuick.Controls
import Solvendara

// The church file's figures and the export of a copy of it.
AppCard {
    id: card

    required property DataContextHolder context
    readonly property DatabaseCardViewModel model: vm

    DatabaseCardViewModel { id: vm; context: card.context }

    Column {
        width: parent.width
        spacing: 10

        Text { width: parent.width; text: vm.title; textFormat: Text.PlainText; font: Theme.titleMedium; color: Theme.onSurface; elide: Text.ElideRight }
        ProgressBar {
            objectName: "figures-loading"
            // Also while they cannot be read: nothing else to show for them.
            visible: vm.state !== DatabaseCardViewModel.Data
            width: parent.width
            indeterminate: true
        }
        Text {
            objectName: "counts"
            visible: vm.state === DatabaseCardViewModel.Data
            width: parent.width
            text: vm.countsLine
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: Theme.bodyMedium
            color: Theme.onSurface
        }
        Text {
            objectName: "details"
            visible: vm.state === DatabaseCardViewModel.Data
            width: parent.width
            text: vm.detailLine
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: Theme.bodySmall
            color: Theme.muted
        }
        TonalButton {
            objectName: "export-database"
            text: "Export database"
            iconName: "share"
            spinning: vm.exporting
            enabled: !vm.exporting
            onClicked: vm.exportDatabase()
        }
        Text {
            width: parent.width
            text: "Shares the .db file (e-mail, WhatsApp, Drive \u2026). Upload it in the web app under Settings \u2192 Sync & recon, or in the core with \"Recon app data\" on the Members list, to check and import it."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: Theme.bodySmall
            color: Theme.muted
        }
    }
}
