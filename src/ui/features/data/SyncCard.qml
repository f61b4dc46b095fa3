import QtQuick
import QtQuick.Controls
import Solvendara

// The manual sync and recon of the church file with the church database.
AppCard {
    id: card

    required property DataContextHolder context
    readonly property SyncCardViewModel model: vm

    SyncCardViewModel { id: vm; context: card.context }

    Column {
        width: parent.width
        spacing: 12

        Text {
            width: parent.width
            text: "Compares this phone with the church database (the one the core and web app use): members, contributions, pledges and campaigns, groups and their members, attendance and follow-ups. Sync sends what the core is missing, brings what this phone is missing, and moves statuses forward."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: Theme.bodySmall
            color: Theme.muted
        }

        InfoRow {
            visible: vm.connected
            width: parent.width
            iconName: "cloud_done"
            label: "Synced with your church"
            value: vm.userName
        }
        Row {
            visible: vm.connected
            spacing: 12
            OutlinedButton {
                objectName: "run-recon"
                text: "Run recon"
                iconName: "checklist"
                enabled: vm.actionsEnabled
                onClicked: vm.recon()
            }
            FilledButton {
                objectName: "sync-now"
                text: "Sync now"
                iconName: "sync"
                enabled: vm.actionsEnabled
                onClicked: vm.sync()
            }
        }
        FilledButton {
            objectName: "resume-syncing"
            visible: !vm.connected
            text: "Resume syncing"
            iconName: "lock_open"
            onClicked: vm.resume()
        }

        Column {
            objectName: "sync-progress"
            visible: vm.showProgress
            width: parent.width
            spacing: 6
            ProgressBar { width: parent.width; indeterminate: true }
            Text { width: parent.width; text: vm.progressText; textFormat: Text.PlainText; wrapMode: Text.WordWrap; font: Theme.bodySmall; color: Theme.muted }
        }

        Text {
            objectName: "sync-error"
            visible: vm.error !== ""
            width: parent.width
            text: vm.error
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: Theme.bodyMedium
            color: Theme.error
        }

        Column {
            objectName: "sync-outcome"
            visible: vm.outcomeLine !== ""
            width: parent.width
            spacing: 2
            Text { width: parent.width; text: vm.outcomeLine; textFormat: Text.PlainText; wrapMode: Text.WordWrap; font: Theme.bodyMedium; color: Theme.onSurface }
            Repeater {
                model: vm.problems
                Text { width: parent.width; text: modelData; textFormat: Text.PlainText; wrapMode: Text.WordWrap; font: Theme.bodySmall; color: Theme.error }
            }
        }

        Column {
            objectName: "sync-report"
            visible: vm.hasReport
            width: parent.width
            spacing: 4
            Rectangle {
                objectName: "report-banner"
                width: parent.width
                height: bannerRow.implicitHeight + 24
                radius: 12
                color: vm.hasReport ? vm.report.banner.tint : "transparent"
                Row {
                    id: bannerRow
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 10
                    AppIcon { name: vm.hasReport ? vm.report.banner.iconName : ""; size: 22; color: vm.hasReport ? vm.report.banner.color : Theme.muted }
                    Text {
                        width: parent.width - 32
                        anchors.verticalCenter: parent.verticalCenter
                        text: vm.hasReport ? vm.report.banner.text : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: Theme.bodyMedium
                        color: Theme.onSurface
                    }
                }
            }
            Repeater {
                model: vm.hasReport ? vm.report.sections : []
                SyncSectionTile { section: modelData }
            }
        }
    }
}
