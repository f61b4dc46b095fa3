import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Solvendara

// One document inside the application: its details, then the PDF, the picture or the text
// drawn in place, or the panel that offers it to another program.
Rectangle {
    id: page

    // A ChurchDocument, handed in by the page push.
    property var document
    // The opening page's context, handed in by the same push.
    required property ContentContextHolder context
    readonly property DocumentViewerViewModel model: vm

    color: Theme.background

    DocumentViewerViewModel {
        id: vm
        context: page.context
        document: page.document
    }

    AppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: vm.title
        showBack: true
        onBack: Router.pop()

        IconButton {
            iconName: "share"
            tooltip: "Share"
            anchors.verticalCenter: parent.verticalCenter
            onClicked: vm.share()
        }
        IconButton {
            id: menuButton
            objectName: "viewerMenuButton"
            iconName: "more_vert"
            tooltip: "Show menu"
            showTooltip: !menu.visible
            anchors.verticalCenter: parent.verticalCenter
            onClicked: menu.opened ? menu.close() : menu.open()

            AppMenu {
                id: menu
                objectName: "viewerMenu"
                x: menuButton.width - width
                y: menuButton.height
                minimumWidth: 200
                MenuEntry {
                    iconName: "open_in_new"
                    text: "Open in another app"
                    onClicked: { menu.close(); vm.choose("open") }
                }
                MenuEntry {
                    iconName: "download"
                    text: "Save a copy"
                    onClicked: { menu.close(); vm.choose("save") }
                }
                MenuEntry {
                    visible: vm.canEdit
                    iconName: "edit"
                    text: "Edit details"
                    onClicked: { menu.close(); vm.choose("edit") }
                }
                MenuEntry {
                    visible: vm.canDelete
                    iconName: "delete_outline"
                    tint: "#DE1A1A"
                    text: "Delete"
                    onClicked: { menu.close(); vm.choose("delete") }
                }
            }
        }
    }

    Column {
        id: details
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        spacing: 8

        Flow {
            width: parent.width
            spacing: 8
            StatusPill { label: vm.categoryLabel; color: "#810262" }
            StatusPill {
                label: vm.ownerLabel
                color: vm.churchOwned ? "#2364AA" : "#810262"
                iconName: vm.churchOwned ? "church" : "person"
            }
        }
        Text {
            width: parent.width
            text: vm.detailLine
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: Theme.bodySmall
            color: Theme.muted
        }
        Text {
            visible: vm.description !== ""
            width: parent.width
            text: vm.description
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: Theme.bodyMedium
            color: Theme.onSurface
        }
    }

    Divider {
        id: divider
        anchors.top: details.bottom
        anchors.topMargin: 12
        width: parent.width
    }

    DocumentContent {
        id: content
        anchors.top: divider.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        loadState: vm.state
        errorText: vm.errorText
        kind: vm.kind
        fileName: vm.fileName
        bytes: vm.bytes
        text: vm.text
        pdfUrl: vm.pdfUrl
        pdfFailed: vm.pdfFailed
        onRetry: vm.retry()
        onOpenElsewhere: vm.openElsewhere()
    }
}
