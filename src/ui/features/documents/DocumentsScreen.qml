import QtQuick
import QtQuick.Controls
import Solvendara

// The church's documents: search on Enter, the scope segments, the category chips of the
// scope and the rows; "Upload" for those who may add documents.
Rectangle {
    id: page

    property var route
    required property ContentContextHolder context
    readonly property DocumentsViewModel model: vm

    color: Theme.background

    DocumentsViewModel { id: vm; context: page.context }

    AppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Documents"
        showBack: page.StackView.index > 0
        onBack: Router.pop()
    }

    EmptyState {
        visible: !vm.canRead
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        iconName: "lock"
        title: "No access"
        message: "Your role cannot view church documents."
    }

    PullToRefresh {
        visible: vm.canRead
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        busy: vm.refreshing
        refresh: function() { vm.refresh() }

        Flickable {
            id: list
            anchors.fill: parent
            contentHeight: column.height + 96
            clip: true

            Column {
                id: column
                x: 16
                width: list.width - 32
                spacing: 12

                AppTextField {
                    width: parent.width
                    placeholderText: "Search title, member, file…"
                    iconName: "search"
                    onAccepted: vm.submitSearch(text)
                    onTextChanged: vm.searchEdited(text)
                }

                SegmentedButton {
                    width: parent.width
                    segments: vm.scopeSegments
                    value: vm.scope
                    onSelected: key => vm.chooseScope(key)
                }

                ListView {
                    width: parent.width
                    height: 40
                    orientation: ListView.Horizontal
                    spacing: 8
                    clip: true
                    model: vm.categoryChips
                    delegate: ChoiceChip {
                        required property var modelData
                        text: modelData.label
                        selected: modelData.selected
                        onClicked: vm.chooseCategory(modelData.key)
                    }
                }

                Skeleton {
                    visible: vm.state === DocumentsViewModel.Loading
                    width: parent.width
                    height: 220
                    radius: 20
                }

                ErrorState {
                    visible: vm.state === DocumentsViewModel.Error
                    width: parent.width
                    message: vm.errorText
                    retry: function() { vm.retry() }
                }

                EmptyState {
                    visible: vm.state === DocumentsViewModel.Empty
                    width: parent.width
                    iconName: "folder_open"
                    title: "No documents"
                    message: "Upload forms, policies, minutes or member certificates."
                }

                AppCard {
                    visible: vm.state === DocumentsViewModel.List
                    width: parent.width
                    padding: 6
                    Column {
                        width: parent.width
                        Repeater {
                            model: vm.state === DocumentsViewModel.List ? vm.rows : []
                            delegate: Column {
                                id: entry
                                required property string title
                                required property string subtitle
                                required property string icon
                                required property bool church
                                required property int index
                                width: parent.width
                                Divider { visible: index > 0; width: parent.width }
                                DocumentTile {
                                    title: entry.title
                                    subtitle: entry.subtitle
                                    iconName: entry.icon
                                    church: entry.church
                                    rowIndex: entry.index
                                    model: vm
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Fab {
        visible: vm.canCreate
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        text: "Upload"
        iconName: "upload"
        onClicked: vm.upload()
    }
}
