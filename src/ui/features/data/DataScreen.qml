import QtQuick
import QtQuick.Controls
import Solvendara

// "/data": the spreadsheet imports, and in the local mode the church file's figures and
// export and the sync with the church database.
Rectangle {
    id: page

    required property DataContextHolder context
    property var route
    readonly property DataScreenViewModel model: vm

    color: Theme.background

    DataScreenViewModel { id: vm; context: page.context }

    component ImportRow: ItemDelegate {
        id: row
        property string title
        property string subtitle
        property string badge
        width: parent ? parent.width : 0
        opacity: enabled ? 1 : 0.38
        leftPadding: 0
        rightPadding: 0
        contentItem: Row {
            spacing: 14
            IconBadge { iconName: row.badge; size: 40; anchors.verticalCenter: parent.verticalCenter }
            Column {
                width: parent.width - 40 - 14 - 22 - 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text { width: parent.width; text: row.title; textFormat: Text.PlainText; font: Theme.titleSmall; color: Theme.onSurface }
                Text { width: parent.width; text: row.subtitle; textFormat: Text.PlainText; wrapMode: Text.WordWrap; font: Theme.bodySmall; color: Theme.muted }
            }
            AppIcon { name: "chevron_right"; size: 22; color: Theme.muted; anchors.verticalCenter: parent.verticalCenter }
        }
    }

    RouteBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: "Import, export & sync"
        pageKind: page.route && page.route.page ? page.route.page : "plain"
        canGoBack: page.StackView.index > 0
        onBack: Router.pop()
    }

    Flickable {
        id: flick
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: list.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: list
            x: 16
            y: 8
            width: Math.min(flick.width - 32, 760)
            spacing: 12

            SectionHeader { width: parent.width; title: "Excel import" }
            AppCard {
                width: parent.width
                padding: 8
                // The card lays its children over each other: the rows stack in a column.
                Column {
                    width: parent.width
                    ImportRow {
                        objectName: "import-members"
                        title: "Import members"
                        subtitle: "Many members at once from an Excel sheet"
                        badge: "group_add"
                        enabled: vm.importMembersEnabled
                        onClicked: vm.openImport(DataScreenViewModel.Members)
                    }
                    Divider { width: parent.width }
                    ImportRow {
                        objectName: "import-contributions"
                        title: "Import contributions"
                        subtitle: "Gifts from an Excel sheet, split funds supported"
                        badge: "receipt_long"
                        enabled: vm.importContributionsEnabled
                        onClicked: vm.openImport(DataScreenViewModel.Contributions)
                    }
                }
            }

            AppCard {
                objectName: "data-notice"
                visible: !vm.hasLocalDatabase
                width: parent.width
                Text {
                    width: parent.width
                    text: vm.notice
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: Theme.bodyMedium
                    color: Theme.onSurface
                }
            }

            // Built only over a church file: each card reads it once, when made.
            Loader {
                objectName: "local-cards"
                active: vm.hasLocalDatabase
                visible: active
                width: parent.width
                sourceComponent: Column {
                    spacing: 12
                    SectionHeader { width: parent.width; title: "This phone's database" }
                    DatabaseCard { width: parent.width; context: page.context }
                    SectionHeader { width: parent.width; title: "Sync & recon with the church database" }
                    SyncCard { width: parent.width; context: page.context }
                }
            }
        }
    }
}
