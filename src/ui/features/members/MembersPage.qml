import QtQuick
import QtQuick.Controls
import Solvendara

// The members tab: heading and count, search, filter chips and the endless register, which
// scroll as one; "Add member" floats over it for those who may edit members.
Rectangle {
    id: page

    property var route
    readonly property MembersViewModel model: vm
    readonly property alias list: list

    color: Theme.background

    MembersViewModel { id: vm }

    PullToRefresh {
        anchors.fill: parent
        flickable: list
        busy: vm.refreshing
        refresh: function () { vm.refresh() }

        ListView {
            id: list
            objectName: "membersList"
            anchors.fill: parent
            reuseItems: true
            spacing: 10
            model: vm.state === MembersViewModel.Rows ? vm.rows : null
            onContentYChanged: vm.scrolled(contentY - originY, Math.max(0, contentHeight - height))

            header: Column {
                width: ListView.view.width
                topPadding: 20
                bottomPadding: 12
                spacing: 12

                Row {
                    x: 20
                    spacing: 12
                    Text {
                        text: "Members"
                        textFormat: Text.PlainText
                        font: Theme.headlineMedium
                        color: Theme.onSurface
                    }
                    Text {
                        objectName: "membersCount"
                        anchors.baseline: parent.children[0].baseline
                        visible: vm.countText !== ""
                        text: vm.countText
                        textFormat: Text.PlainText
                        font: Theme.bodyMedium
                        color: Theme.muted
                    }
                }
                Item {
                    x: 16
                    width: parent.width - 32
                    height: search.implicitHeight
                    AppTextField {
                        id: search
                        objectName: "membersSearch"
                        anchors.fill: parent
                        iconName: "search"
                        placeholderText: "Search by name, number or phone"
                        // The stores cut a search term there too (kMaxSearchLength).
                        maximumLength: 100
                        rightPadding: clear.visible ? 48 : Theme.input.paddingRight
                        text: vm.searchText
                        onTextChanged: vm.searchText = text
                    }
                    IconButton {
                        id: clear
                        objectName: "membersSearchClear"
                        visible: vm.showClear
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "close"
                        onClicked: vm.clearSearch()
                    }
                }
                Row {
                    x: 16
                    spacing: 8
                    Repeater {
                        model: vm.chips
                        ChoiceChip {
                            required property var modelData
                            objectName: "chip-" + modelData.key
                            text: modelData.label
                            selected: vm.filter === modelData.key
                            onClicked: vm.setFilter(modelData.key)
                        }
                    }
                }
                Item {
                    width: parent.width
                    height: vm.state === MembersViewModel.Rows ? 0 : Math.max(360, list.height - 220)
                    visible: vm.state !== MembersViewModel.Rows
                    ListSkeleton {
                        objectName: "membersSkeleton"
                        anchors.fill: parent
                        visible: vm.state === MembersViewModel.Loading
                        count: 8
                    }
                    ErrorState {
                        objectName: "membersError"
                        anchors.fill: parent
                        visible: vm.state === MembersViewModel.Error
                        message: vm.errorText
                        retry: function () { vm.refresh() }
                    }
                    EmptyState {
                        objectName: "membersEmpty"
                        anchors.fill: parent
                        visible: vm.state === MembersViewModel.Empty
                        iconName: "person_search"
                        title: vm.emptyTitle
                        message: vm.emptyMessage
                    }
                }
            }

            delegate: EntranceAnimation {
                id: row
                required property int memberId
                required property string fullName
                required property string title
                required property string subtitle
                required property string trailing
                required property string pillText
                required property string pillColor
                required property int rowIndex
                x: 16
                width: ListView.view.width - 32
                index: rowIndex % 30
                MemberTile {
                    id: tile
                    width: row.width
                    memberId: row.memberId
                    fullName: row.fullName
                    title: row.title
                    subtitle: row.subtitle
                    trailing: row.trailing
                    pillText: row.pillText
                    pillColor: row.pillColor
                    tap: function () {
                        HeroFlights.launch(tile.avatar, "member-avatar-" + row.memberId, row.fullName)
                        vm.openMember(row.rowIndex)
                    }
                }
            }

            footer: Item {
                id: moreRow
                width: ListView.view.width
                // Room for the floating button below the last row.
                height: (vm.state === MembersViewModel.Rows && vm.hasMore ? 44 : 0) + 110
                Spinner {
                    objectName: "membersMoreSpinner"
                    // Only while the list's end is in sight: below it, it would turn unseen.
                    visible: vm.state === MembersViewModel.Rows && vm.hasMore && moreRow.y < list.contentY + list.height
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 10
                    size: 24
                    stroke: 2.4
                }
            }
        }
    }

    Fab {
        objectName: "addMember"
        visible: vm.canAdd
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        iconName: "person_add"
        text: "Add member"
        onClicked: vm.addMember()
    }
}
