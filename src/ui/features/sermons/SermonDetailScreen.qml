import QtQuick
import QtQuick.Controls
import Solvendara

// One sermon or devotional: cover, tags, title, speaker line, the watch button, scripture,
// summary and notes; managers get the edit and delete menu.
Rectangle {
    id: page

    property var route
    required property ContentContextHolder context
    readonly property SermonDetailViewModel model: vm
    readonly property var sermon: vm.sermon

    color: Theme.background

    SermonDetailViewModel {
        id: vm
        context: page.context
        sermonId: page.route && page.route.arguments && page.route.arguments.id !== undefined ? Number(page.route.arguments.id) : 0
    }

    AppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: vm.title
        showBack: page.StackView.index > 0
        onBack: Router.pop()

        EditDeleteMenu {
            visible: vm.showMenu
            editLabel: "Edit"
            edit: vm.showMenu ? function() { vm.edit() } : null
            remove: vm.showMenu ? function() { vm.remove() } : null
        }
    }

    Spinner {
        visible: vm.state === SermonDetailViewModel.Loading
        anchors.centerIn: parent
    }

    ErrorState {
        visible: vm.state === SermonDetailViewModel.Error
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        message: vm.errorText
        retry: function() { vm.retry() }
    }

    Flickable {
        id: body
        visible: vm.state === SermonDetailViewModel.Ready
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.height + 48
        clip: true

        Column {
            id: column
            width: Math.min(body.width - 32, 820)
            x: (body.width - width) / 2
            spacing: 14

            SermonCover {
                context: page.context
                width: parent.width
                sermon: page.sermon
                radius: 18
            }

            Flow {
                width: parent.width
                spacing: 8
                SermonTag { label: page.sermon.typeLabel || ""; tint: "#810262" }
                SermonTag { visible: (page.sermon.topicLabel || "") !== ""; label: page.sermon.topicLabel || ""; tint: "#2364AA" }
                SermonTag { visible: page.sermon.draft === true; label: "Draft · only administrators see it"; tint: "#D78521" }
            }

            Text {
                width: parent.width
                text: page.sermon.heading || ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.family: Theme.headlineSmall.family
                font.pixelSize: Theme.headlineSmall.pixelSize
                font.weight: 800
                color: Theme.onSurface
            }

            Text {
                width: parent.width
                text: page.sermon.line || ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: Theme.bodyMedium
                color: Theme.muted
            }

            FilledButton {
                visible: page.sermon.hasWatch === true
                text: "Watch on YouTube"
                iconName: "play_circle"
                onClicked: vm.watch()
            }

            Rectangle {
                visible: (page.sermon.scripture || "") !== ""
                width: parent.width
                height: scriptureRow.implicitHeight + 28
                radius: 16
                color: Qt.rgba(0x81 / 255, 0x02 / 255, 0x62 / 255, 0.08)
                Row {
                    id: scriptureRow
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    AppIcon { name: "menu_book"; color: "#810262" }
                    Text {
                        width: column.width - 76
                        text: page.sermon.scripture || ""
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font.family: Theme.titleSmall.family
                        font.pixelSize: Theme.titleSmall.pixelSize
                        font.weight: 700
                        color: Theme.onSurface
                    }
                }
            }

            Text {
                visible: text !== ""
                width: parent.width
                text: page.sermon.summary || ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: Theme.titleMedium
                lineHeight: 1.4
                color: Theme.onSurface
            }

            SectionHeader {
                width: parent.width
                title: "Notes"
            }

            AppCard {
                width: parent.width
                TextEdit {
                    id: notes
                    visible: (page.sermon.notes || "") !== ""
                    width: parent.width
                    text: page.sermon.notes || ""
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font: Theme.bodyLarge
                    color: Theme.onSurface
                    selectionColor: Theme.primary
                    TextLineHeight { document: notes.textDocument; factor: 1.55 }
                }
                Text {
                    visible: (page.sermon.notes || "") === ""
                    width: parent.width
                    text: "No notes were added."
                    textFormat: Text.PlainText
                    font: Theme.bodyMedium
                    color: Theme.muted
                }
            }
        }
    }
}
