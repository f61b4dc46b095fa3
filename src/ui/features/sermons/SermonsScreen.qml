import QtQuick
import QtQuick.Controls
import Solvendara

// Sermons and devotionals: search on Enter, the type segments, the topic chips and the
// cards, one or two to a row.
Rectangle {
    id: page

    property var route
    required property ContentContextHolder context
    readonly property SermonsViewModel model: vm

    color: Theme.background

    SermonsViewModel { id: vm; context: page.context }

    AppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Sermons & devotionals"
        showBack: page.StackView.index > 0
        onBack: Router.pop()
    }

    PullToRefresh {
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
                    id: search
                    objectName: "sermonSearch"
                    width: parent.width
                    placeholderText: "Search title, preacher, scripture…"
                    iconName: "search"
                    onAccepted: vm.submitSearch(text)
                    onTextChanged: vm.searchEdited(text)
                }

                SegmentedButton {
                    width: parent.width
                    segments: vm.segments
                    value: vm.chosenType
                    onSelected: key => vm.chooseType(key)
                }

                ListView {
                    width: parent.width
                    height: 40
                    orientation: ListView.Horizontal
                    spacing: 8
                    clip: true
                    model: vm.topicChips
                    delegate: ChoiceChip {
                        required property var modelData
                        text: modelData.label
                        selected: modelData.selected
                        onClicked: vm.chooseTopic(modelData.key)
                    }
                }

                Skeleton {
                    visible: vm.state === SermonsViewModel.Loading
                    width: parent.width
                    height: 220
                    radius: 20
                }

                ErrorState {
                    visible: vm.state === SermonsViewModel.Error
                    width: parent.width
                    message: vm.errorText
                    retry: function() { vm.retry() }
                }

                EmptyState {
                    visible: vm.state === SermonsViewModel.Empty
                    width: parent.width
                    iconName: "menu_book"
                    title: "Nothing here yet"
                    message: vm.emptyMessage
                }

                Grid {
                    id: grid
                    visible: vm.state === SermonsViewModel.List
                    width: parent.width
                    columns: vm.columnsFor(page.width)
                    columnSpacing: 12
                    rowSpacing: 12
                    readonly property real cellWidth: (width - (columns - 1) * columnSpacing) / columns

                    Repeater {
                        model: vm.state === SermonsViewModel.List ? vm.cards : []
                        delegate: Item {
                            id: cell
                            required property int sermonId
                            required property var cover
                            required property string title
                            required property string typeLabel
                            required property bool draft
                            required property bool hasVideo
                            required property string line
                            required property string scripture
                            required property int index
                            width: grid.cellWidth
                            height: 300
                            EntranceAnimation {
                                index: cell.index
                                width: cell.width
                                height: 300
                                SermonCard {
                                    context: page.context
                                    width: cell.width
                                    height: 300
                                    cover: cell.cover
                                    title: cell.title
                                    typeLabel: cell.typeLabel
                                    draft: cell.draft
                                    hasVideo: cell.hasVideo
                                    line: cell.line
                                    scripture: cell.scripture
                                    onOpened: vm.openSermon(cell.sermonId)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Fab {
        visible: vm.canManage
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        text: "Add"
        iconName: "add"
        onClicked: vm.add()
    }
}
