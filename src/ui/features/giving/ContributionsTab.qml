import QtQuick
import QtQuick.Controls
import Solvendara

// The church's contributions by day, newest first, with the search box, the status chips
// and paging as the list scrolls.
Item {
    id: tab

    required property GivingContextHolder context
    readonly property ContributionsViewModel model: vm

    ContributionsViewModel { id: vm; context: tab.context }

    // A new search or filter shows its first rows, wherever the last one was scrolled to.
    Connections {
        target: vm
        function onFirstRowsShown() { list.positionViewAtBeginning() }
    }

    AppTextField {
        id: search
        objectName: "contributionSearch"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        iconName: "search"
        placeholderText: "Search receipt, giver or M-Pesa code"
        // The stores cut a search term there too (kMaxSearchLength).
        maximumLength: 100
        onTextChanged: vm.searchText = text
    }

    ListView {
        id: chips
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: search.bottom
        anchors.topMargin: 10
        height: 40
        orientation: ListView.Horizontal
        spacing: 8
        leftMargin: 16
        rightMargin: 16
        clip: true
        model: vm.chips
        delegate: ChoiceChip {
            required property var modelData
            text: modelData.label
            selected: modelData.selected
            onClicked: vm.chooseFilter(modelData.key)
        }
    }

    ProgressLine {
        objectName: "contributionsSearching"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: chips.bottom
        anchors.topMargin: 3
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        running: vm.searching
        text: "Searching…"
    }

    Item {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: chips.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom

        ListSkeleton {
            anchors.fill: parent
            visible: vm.state === ContributionsViewModel.Loading
            count: 8
        }

        ErrorState {
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 420)
            visible: vm.state === ContributionsViewModel.Error
            message: vm.errorText
            retry: function () { vm.refresh() }
        }

        EmptyState {
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 420)
            visible: vm.state === ContributionsViewModel.Empty
            iconName: "volunteer_activism"
            title: "No contributions found"
            message: "Gifts recorded at church, by M-Pesa or in the app will appear here."
        }

        PullToRefresh {
            anchors.fill: parent
            visible: vm.state === ContributionsViewModel.List
            busy: vm.refreshing
            refresh: function () { vm.refresh() }

            ListView {
                id: list
                objectName: "contributionGroups"
                clip: true
                anchors.fill: parent
                model: vm.groups
                bottomMargin: 110
                boundsBehavior: Flickable.DragOverBounds
                spacing: 4
                onContentYChanged: vm.scrolled(contentY - originY, Math.max(0, contentHeight + bottomMargin - height))

                delegate: EntranceAnimation {
                    id: groupItem
                    required property string label
                    required property string total
                    required property var rows
                    required property int entrance
                    width: ListView.view.width
                    index: entrance

                    Column {
                        width: groupItem.width
                        Item {
                            width: parent.width
                            height: 40
                            Text {
                                anchors.left: parent.left
                                anchors.leftMargin: 20
                                anchors.verticalCenter: parent.verticalCenter
                                text: groupItem.label
                                textFormat: Text.PlainText
                                font: Theme.titleSmall
                                color: Theme.onSurfaceVariant
                            }
                            Text {
                                anchors.right: parent.right
                                anchors.rightMargin: 20
                                anchors.verticalCenter: parent.verticalCenter
                                text: groupItem.total
                                textFormat: Text.PlainText
                                font: Theme.labelLarge
                                color: Theme.onSurfaceVariant
                            }
                        }
                        AppCard {
                            id: dayCard
                            objectName: "dayCard"
                            // Only a highlighted first or last row reaches the rounded
                            // corners; masking at rest would keep a texture as tall as the
                            // whole day's card.
                            property int cornerHighlights: 0
                            x: 16
                            width: parent.width - 32
                            padding: 0
                            clipContent: cornerHighlights > 0
                            Column {
                                width: parent.width
                                Repeater {
                                    model: groupItem.rows
                                    Column {
                                        required property var modelData
                                        required property int index
                                        width: parent.width
                                        Divider { visible: index > 0 }
                                        ContributionTile {
                                            objectName: "dayCardRow"
                                            readonly property bool atCorner: index === 0 || index === groupItem.rows.length - 1
                                            readonly property bool cornerHighlight: atCorner && (hovered || pressed)
                                            width: parent.width
                                            contribution: modelData
                                            showGiver: true
                                            onCornerHighlightChanged: dayCard.cornerHighlights += cornerHighlight ? 1 : -1
                                            Component.onDestruction: if (cornerHighlight && dayCard) dayCard.cornerHighlights -= 1
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                footer: Item {
                    id: moreRow
                    width: ListView.view ? ListView.view.width : 0
                    height: vm.hasMore ? 56 : 0
                    Spinner {
                        anchors.centerIn: parent
                        // Only while the list's end is in sight: below it, it would turn unseen.
                        visible: vm.hasMore && moreRow.y < list.contentY + list.height
                        size: 24
                    }
                }
            }
        }
    }
}
