import QtQuick
import QtQuick.Controls
import Solvendara

// The members tab: heading and count, search, filter chips and the endless register, which
// scroll as one; "Add member" floats over it for those who may edit members.
Rectangle {
    id: page

    property var route
    required property MembersContextHolder context
    readonly property MembersViewModel model: vm
    readonly property alias list: list

    color: Theme.background

    MembersViewModel { id: vm; context: page.context }

    // Rows replaced under a focused row (a new answer, a reload) take the focus along: it
    // goes back to the search box rather than nowhere.
    property bool rowsHadFocus: false
    Connections {
        target: vm.rows
        function onModelAboutToBeReset() { page.rowsHadFocus = list.activeFocus && !(list.headerItem && list.headerItem.activeFocus) }
        function onModelReset() {
            if (page.rowsHadFocus && list.headerItem)
                list.headerItem.searchBox.forceActiveFocus()
            page.rowsHadFocus = false
        }
    }

    // Tab and Shift+Tab go from row to row in the register's order: the list makes and
    // reuses its rows out of that order as it scrolls, so the usual chain would jump about.
    // Past the last row loaded, Tab waits for the next page; on the register's last row it
    // stays.
    function tabToRow(row, event) {
        if (row < 0)
            return
        if (row >= list.count) {
            if (vm.hasMore)
                vm.loadMore()
            event.accepted = true
            return
        }
        list.positionViewAtIndex(row, ListView.Contain)
        const item = list.itemAtIndex(row)
        if (!item)
            return
        item.takeFocus()
        event.accepted = true
    }

    // Before the list in the keyboard's order, so Tab reaches it before the endless
    // register; drawn above the list.
    Fab {
        objectName: "addMember"
        z: 1
        visible: vm.canAdd
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        iconName: "person_add"
        text: "Add member"
        onClicked: vm.addMember()
    }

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
            // The rows hold nothing while another face shows. A model set anew would make a
            // current item, and a current item takes the focus from the search box above it
            // whenever its rows are replaced; the register has no current row.
            model: vm.rows
            currentIndex: -1
            onContentYChanged: vm.scrolled(contentY - originY, Math.max(0, contentHeight - height))

            header: Column {
                readonly property alias searchBox: search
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
                Item {
                    x: 16
                    width: parent.width - 32
                    height: chipRow.height
                    Row {
                        id: chipRow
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
                    // In the space between the chips and the rows.
                    ProgressLine {
                        objectName: "membersSearching"
                        anchors.top: chipRow.bottom
                        anchors.topMargin: 5
                        width: parent.width
                        running: vm.searching
                        text: "Searching…"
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
                required property int trailing
                required property string pillText
                required property string pillColor
                required property int rowIndex
                x: 16
                width: ListView.view.width - 32
                index: rowIndex % 30

                function takeFocus() {
                    tile.forceActiveFocus(Qt.TabFocusReason)
                }

                MemberTile {
                    id: tile
                    Keys.onTabPressed: function (event) { event.accepted = false; page.tabToRow(row.rowIndex + 1, event) }
                    Keys.onBacktabPressed: function (event) { event.accepted = false; page.tabToRow(row.rowIndex - 1, event) }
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
}
