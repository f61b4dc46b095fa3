import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Solvendara

// The community tab: groups, attendance and insights under one header, each tab read when
// first shown. Everything shown comes from CommunityViewModel.
Rectangle {
    id: page

    property var route
    required property CommunityContextHolder context
    readonly property CommunityViewModel model: vm
    readonly property alias tabs: tabBar
    readonly property alias addMenu: addPopup
    // The grids' columns follow the window's width; the page alone before it is shown.
    readonly property real screenWidth: Window.width > 0 ? Window.width : width

    color: Theme.background

    CommunityViewModel { id: vm; context: page.context }

    component MutedText: Text {
        textFormat: Text.PlainText
        font: Theme.bodySmall
        color: Theme.muted
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    // One tab's frame: the skeleton while loading, the error with its retry, else the content.
    component TabFrame: Item {
        id: frame
        property int loadState: CommunityViewModel.Loading
        property string errorText: ""
        property int skeletonRows: 5
        property var retry: null
        default property alias content: holder.data

        ListSkeleton {
            visible: frame.loadState === CommunityViewModel.Loading
            // The tabs beside the current one are read only once shown: until then their
            // placeholders sit out of sight and must not keep the window drawing.
            running: frame.SwipeView.isCurrentItem
            width: parent.width
            count: frame.skeletonRows
        }
        ErrorState {
            visible: frame.loadState === CommunityViewModel.Error
            anchors.fill: parent
            message: frame.errorText
            retry: frame.retry
        }
        Item {
            id: holder
            anchors.fill: parent
            visible: frame.loadState === CommunityViewModel.Data || frame.loadState === CommunityViewModel.Empty
        }
    }

    Column {
        id: top
        x: 16
        y: 12
        width: parent.width - 32
        spacing: 12

        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, addButton.implicitHeight)
            Text {
                id: title
                anchors.verticalCenter: parent.verticalCenter
                text: "Community"
                textFormat: Text.PlainText
                font: Theme.headlineMedium
                color: Theme.onSurface
            }
            IconButton {
                id: addButton
                objectName: "addButton"
                visible: vm.showAddMenu
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconName: "add_circle"
                color: Theme.primary
                iconSize: 28
                tooltip: "Add"
                showTooltip: !addPopup.visible
                onClicked: addPopup.opened ? addPopup.close() : addPopup.open()
            }
            AppMenu {
                id: addPopup
                objectName: "addMenu"
                x: parent.width - width
                y: addButton.y + addButton.height
                minimumWidth: 200
                Repeater {
                    model: vm.addMenuItems
                    delegate: MenuEntry {
                        required property var modelData
                        objectName: "add-" + modelData.value
                        iconName: modelData.icon
                        text: modelData.label
                        onClicked: {
                            addPopup.close()
                            vm.chooseAdd(modelData.value)
                        }
                    }
                }
            }
        }

        AppTabBar {
            id: tabBar
            objectName: "communityTabs"
            width: parent.width
            tabs: ["Groups", "Attendance", "Insights"]
            currentIndex: swipe.currentIndex
        }
    }

    SwipeView {
        id: swipe
        objectName: "communitySwipe"
        anchors.top: top.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        currentIndex: tabBar.currentIndex
        onCurrentIndexChanged: vm.showTab(currentIndex)
        Component.onCompleted: vm.showTab(currentIndex)

        // ---- groups ----
        TabFrame {
            objectName: "groupsTab"
            loadState: vm.groupsState
            errorText: vm.groupsError
            skeletonRows: 6
            retry: function () { vm.retryTab(0) }

            EmptyState {
                anchors.centerIn: parent
                visible: vm.groupsState === CommunityViewModel.Empty
                iconName: "groups"
                title: "No groups yet"
            }
            PullToRefresh {
                anchors.fill: parent
                visible: vm.groupsState === CommunityViewModel.Data
                busy: vm.groupsRefreshing
                refresh: function () { vm.refreshTab(0) }

                GridView {
                    id: grid
                    objectName: "groupsGrid"
                    // By the window's width, the rail included.
                    readonly property int columns: vm.groupColumns(page.screenWidth)
                    anchors.fill: parent
                    leftMargin: 16
                    rightMargin: 4
                    bottomMargin: 110
                    // Each cell carries the 12 of space after its card, so the columns fill
                    // the width between the margins exactly (rounded down, or the last one wraps).
                    cellWidth: Math.floor((width - leftMargin - rightMargin) / columns)
                    cellHeight: (cellWidth - 12) / 0.95 + 12
                    model: vm.groups
                    delegate: Item {
                        id: groupCell
                        required property int groupId
                        required property string name
                        required property string type
                        required property string icon
                        required property color color
                        required property string count
                        required property string day
                        required property int index
                        width: grid.cellWidth
                        height: grid.cellHeight
                        EntranceAnimation {
                            index: groupCell.index
                            width: parent.width - 12
                            height: parent.height - 12
                            AppCard {
                                objectName: "groupCard-" + groupCell.groupId
                                width: parent.width
                                height: parent.height
                                padding: 14
                                tap: function () { vm.openGroup(groupCell.index) }
                                Item {
                                    width: parent.width
                                    height: parent.height
                                    IconBadge { size: 44; iconName: groupCell.icon; color: groupCell.color }
                                    Column {
                                        y: 56
                                        width: parent.width
                                        spacing: 2
                                        Text {
                                            width: parent.width
                                            text: groupCell.name
                                            textFormat: Text.PlainText
                                            wrapMode: Text.Wrap
                                            maximumLineCount: 2
                                            elide: Text.ElideRight
                                            font: Theme.titleSmall
                                            color: Theme.onSurface
                                        }
                                        MutedText { width: parent.width; text: groupCell.type }
                                    }
                                    Row {
                                        anchors.bottom: parent.bottom
                                        spacing: 6
                                        AppIcon { name: "people"; size: 18; color: groupCell.color; anchors.verticalCenter: parent.verticalCenter }
                                        Text {
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: groupCell.count
                                            textFormat: Text.PlainText
                                            font.family: Theme.labelLarge.family
                                            font.pixelSize: Theme.labelLarge.pixelSize
                                            font.weight: Font.Bold
                                            color: Theme.onSurface
                                        }
                                    }
                                    MutedText {
                                        visible: groupCell.day !== ""
                                        anchors.right: parent.right
                                        anchors.bottom: parent.bottom
                                        text: groupCell.day
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        // ---- attendance ----
        TabFrame {
            objectName: "attendanceTab"
            loadState: vm.servicesState
            errorText: vm.servicesError
            skeletonRows: 5
            retry: function () { vm.retryTab(1) }

            EmptyState {
                anchors.centerIn: parent
                visible: vm.servicesState === CommunityViewModel.Empty
                iconName: "event_seat"
                title: "No services recorded"
                message: "Headcounts entered for each service will appear here."
            }
            PullToRefresh {
                anchors.fill: parent
                visible: vm.servicesState === CommunityViewModel.Data
                busy: vm.servicesRefreshing
                refresh: function () { vm.refreshTab(1) }

                Flickable {
                    id: attendanceList
                    anchors.fill: parent
                    contentWidth: width
                    contentHeight: attendanceColumn.height + 110
                    ScrollBar.vertical: ScrollBar {}

                    Column {
                        id: attendanceColumn
                        x: 16
                        width: attendanceList.width - 32
                        spacing: 10

                        SectionHeader { width: parent.width; title: "Attendance trend"; subtitle: "Total headcount per service" }
                        AppCard {
                            width: parent.width
                            TrendLineChart { width: parent.width; height: 200; points: vm.trendPoints }
                        }
                        SectionHeader { width: parent.width; title: "Recent services" }
                        Repeater {
                            model: vm.services
                            delegate: Item {
                                id: serviceEntry
                                required property int day
                                required property string month
                                required property string type
                                required property string detail
                                required property string total
                                required property string visitors
                                required property bool canEdit
                                required property bool canDelete
                                required property var bands
                                required property int index
                                width: attendanceColumn.width
                                height: serviceCard.height
                                // The bands are drawn in proportion to their shares' sum.
                                readonly property real shareSum: {
                                    let sum = 0
                                    for (const band of serviceEntry.bands)
                                        sum += band.share
                                    return Math.max(1, sum / 1000)
                                }
                                EntranceAnimation {
                                index: serviceEntry.index
                                width: parent.width
                                height: serviceCard.height
                                AppCard {
                                    id: serviceCard
                                    objectName: "serviceCard-" + serviceEntry.index
                                    width: parent.width
                                    padding: 14
                                    Column {
                                        width: parent.width
                                        spacing: 10
                                        Item {
                                            width: parent.width
                                            height: Math.max(48, serviceTexts.implicitHeight, totals.implicitHeight)
                                            Rectangle {
                                                id: dateTile
                                                width: 48
                                                height: 48
                                                radius: 12
                                                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.1)
                                                Column {
                                                    anchors.centerIn: parent
                                                    Text {
                                                        anchors.horizontalCenter: parent.horizontalCenter
                                                        text: serviceEntry.day
                                                        textFormat: Text.PlainText
                                                        font.family: Theme.titleMedium.family
                                                        font.pixelSize: Theme.titleMedium.pixelSize
                                                        font.weight: Font.Bold
                                                        color: Theme.primary
                                                    }
                                                    Text {
                                                        anchors.horizontalCenter: parent.horizontalCenter
                                                        text: serviceEntry.month
                                                        textFormat: Text.PlainText
                                                        font: Theme.labelSmall
                                                        color: Theme.primary
                                                    }
                                                }
                                            }
                                            Column {
                                                id: serviceTexts
                                                x: 60
                                                anchors.verticalCenter: parent.verticalCenter
                                                width: parent.width - 60 - totals.width - menu.width - 12
                                                spacing: 2
                                                Text {
                                                    width: parent.width
                                                    text: serviceEntry.type
                                                    textFormat: Text.PlainText
                                                    elide: Text.ElideRight
                                                    font: Theme.titleSmall
                                                    color: Theme.onSurface
                                                }
                                                MutedText { width: parent.width; visible: text !== ""; text: serviceEntry.detail }
                                            }
                                            Column {
                                                id: totals
                                                anchors.right: menu.left
                                                anchors.verticalCenter: parent.verticalCenter
                                                Text {
                                                    anchors.right: parent.right
                                                    text: serviceEntry.total
                                                    textFormat: Text.PlainText
                                                    font.family: Theme.titleMedium.family
                                                    font.pixelSize: Theme.titleMedium.pixelSize
                                                    font.weight: Font.Bold
                                                    color: Theme.onSurface
                                                }
                                                Text {
                                                    anchors.right: parent.right
                                                    text: serviceEntry.visitors
                                                    textFormat: Text.PlainText
                                                    font: Theme.labelSmall
                                                    color: AppColors.amber
                                                }
                                            }
                                            EditDeleteMenu {
                                                id: menu
                                                anchors.right: parent.right
                                                anchors.verticalCenter: parent.verticalCenter
                                                editLabel: "Edit"
                                                edit: serviceEntry.canEdit ? function () { vm.editService(serviceEntry.index) } : null
                                                remove: serviceEntry.canDelete ? function () { vm.deleteService(serviceEntry.index) } : null
                                            }
                                        }
                                        // The headcount bands, each at least a sliver.
                                        Item {
                                            width: parent.width
                                            height: 8
                                            RoundedClip {
                                                anchors.fill: parent
                                                radius: 6
                                                Row {
                                                    anchors.fill: parent
                                                    Repeater {
                                                        model: serviceEntry.bands
                                                        delegate: Rectangle {
                                                            required property var modelData
                                                            height: 8
                                                            width: parent.width * modelData.share / 1000 / serviceEntry.shareSum
                                                            color: modelData.color
                                                        }
                                                    }
                                                }
                                            }
                                        }
                                        Flow {
                                            width: parent.width
                                            spacing: 12
                                            Repeater {
                                                model: serviceEntry.bands
                                                delegate: Row {
                                                    required property var modelData
                                                    spacing: 6
                                                    Rectangle {
                                                        width: 8
                                                        height: 8
                                                        radius: 4
                                                        color: modelData.color
                                                        anchors.verticalCenter: parent.verticalCenter
                                                    }
                                                    Text {
                                                        text: modelData.label + " " + modelData.count
                                                        textFormat: Text.PlainText
                                                        font: Theme.bodySmall
                                                        color: Theme.onSurfaceVariant
                                                    }
                                                }
                                            }
                                        }
                                    }
                                }
                                }
                            }
                        }
                    }
                }
            }
        }

        // ---- insights ----
        TabFrame {
            objectName: "insightsTab"
            loadState: vm.insightsState
            errorText: vm.insightsError
            skeletonRows: 4
            retry: function () { vm.retryTab(2) }

            PullToRefresh {
                anchors.fill: parent
                busy: vm.insightsRefreshing
                refresh: function () { vm.refreshTab(2) }

                Flickable {
                    id: insightsList
                    anchors.fill: parent
                    contentWidth: width
                    contentHeight: insightsColumn.height + 110
                    ScrollBar.vertical: ScrollBar {}

                    Column {
                        id: insightsColumn
                        x: 16
                        width: insightsList.width - 32
                        spacing: 10

                        Grid {
                            id: kpiGrid
                            objectName: "insightKpis"
                            width: parent.width
                            columns: vm.kpiColumns(page.screenWidth)
                            spacing: 12
                            readonly property real cellWidth: (width - (columns - 1) * spacing) / columns
                            Repeater {
                                model: vm.insightKpis
                                delegate: Item {
                                    id: kpiCell
                                    required property var modelData
                                    required property int index
                                    width: kpiGrid.cellWidth
                                    height: kpiGrid.cellWidth / 1.05
                                    EntranceAnimation {
                                        index: kpiCell.index
                                        anchors.fill: parent
                                        KpiCard {
                                            width: parent.width
                                            height: parent.height
                                            kpi: kpiCell.modelData.kpi
                                            icon: kpiCell.modelData.icon
                                            color: kpiCell.modelData.color
                                        }
                                    }
                                }
                            }
                        }

                        SectionHeader { width: parent.width; title: "Growth"; subtitle: "New members by join date" }
                        AppCard {
                            width: parent.width
                            BarSeriesChart {
                                width: parent.width
                                height: 220
                                points: vm.growth
                                color: "#810262"
                                highlightLast: true
                                labelEvery: 2
                                valueLabel: function (value) { return vm.newLabel(value) }
                            }
                        }

                        SectionHeader { width: parent.width; title: "Age groups"; subtitle: "Active members" }
                        AppCard {
                            width: parent.width
                            BarSeriesChart {
                                width: parent.width
                                height: 220
                                points: vm.ageGroups
                                color: "#2364AA"
                                highlightLast: false
                                labelEvery: 1
                                valueLabel: function (value) { return vm.peopleLabel(value) }
                            }
                        }

                        SectionHeader {
                            width: parent.width
                            visible: vm.insightSections.indexOf(CommunityViewModel.Gender) >= 0
                            title: "Gender"
                        }
                        AppCard {
                            width: parent.width
                            visible: vm.insightSections.indexOf(CommunityViewModel.Gender) >= 0
                            DonutChart {
                                width: parent.width
                                points: vm.gender
                                centerLabel: "Active"
                                valueLabel: function (value) { return vm.wholeLabel(value) }
                                size: 170
                            }
                        }

                        SectionHeader {
                            width: parent.width
                            visible: vm.insightSections.indexOf(CommunityViewModel.FollowUps) >= 0
                            title: "Open follow-ups"
                            subtitle: "Visitors and pastoral care"
                        }
                        AppCard {
                            objectName: "followUps"
                            width: parent.width
                            visible: vm.insightSections.indexOf(CommunityViewModel.FollowUps) >= 0
                            Column {
                                width: parent.width
                                spacing: 12
                                Repeater {
                                    model: vm.followUps
                                    delegate: Item {
                                        required property var modelData
                                        width: parent.width
                                        height: 44
                                        IconBadge {
                                            anchors.verticalCenter: parent.verticalCenter
                                            size: 40
                                            iconName: "support_agent"
                                            color: modelData.color
                                        }
                                        Column {
                                            x: 52
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: parent.width - 52 - pill.width - 8
                                            spacing: 2
                                            Text {
                                                width: parent.width
                                                text: modelData.name
                                                textFormat: Text.PlainText
                                                elide: Text.ElideRight
                                                font: Theme.titleSmall
                                                color: Theme.onSurface
                                            }
                                            MutedText { width: parent.width; text: modelData.detail }
                                        }
                                        StatusPill {
                                            id: pill
                                            anchors.right: parent.right
                                            anchors.verticalCenter: parent.verticalCenter
                                            label: modelData.pill
                                            color: modelData.color
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
