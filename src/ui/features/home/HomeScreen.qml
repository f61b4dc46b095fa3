import QtQuick
import QtQuick.Controls
import Solvendara

// The home tab: the church at a glance. Everything it shows comes from HomeViewModel; the page
// only lays it out. The whole list can be pulled down to read the dashboard again.
Rectangle {
    id: page

    property var route
    required property HomeContextHolder context
    readonly property HomeViewModel model: vm
    readonly property alias list: list

    color: Theme.background

    HomeViewModel { id: vm; context: page.context }

    function has(section) { return vm.sections.indexOf(section) >= 0 }

    component MutedText: Text {
        textFormat: Text.PlainText
        font: Theme.bodySmall
        color: Theme.muted
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    PullToRefresh {
        anchors.fill: parent
        indicatorOffset: 120
        busy: vm.refreshing
        refresh: function () { vm.refresh() }

        Flickable {
            id: list
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.height + 32
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: column
                width: list.width

                // ---- the header on the brand gradient, its bottom corners rounded ----
                Item {
                    id: header
                    objectName: "homeHeader"
                    width: parent.width
                    height: headerContent.implicitHeight + 24 + 46 + 28
                    clip: true

                    BrandSurface {
                        y: -32
                        width: parent.width
                        height: parent.height + 32
                        radius: 32
                        HeaderOrnaments {}
                    }

                    Column {
                        id: headerContent
                        x: 20
                        y: 24
                        width: parent.width - 40
                        spacing: 14

                        Row {
                            width: parent.width
                            spacing: 12
                            AppLogo { size: 36; onDark: true; anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                objectName: "churchName"
                                width: parent.width - 36 - avatar.width - 24
                                anchors.verticalCenter: parent.verticalCenter
                                text: vm.churchName
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font: Theme.titleSmall
                                color: Qt.rgba(1, 1, 1, 0.9)
                            }
                            AbstractButton {
                                id: avatar
                                objectName: "profileButton"
                                width: 40
                                height: 40
                                anchors.verticalCenter: parent.verticalCenter
                                ToolTip.visible: hovered
                                ToolTip.text: "Profile"
                                ToolTip.delay: 500
                                onClicked: vm.openProfile()
                                background: Rectangle {
                                    radius: 20
                                    color: Qt.rgba(1, 1, 1, avatar.hovered ? 0.3 : 0.22)
                                    border.color: Qt.rgba(1, 1, 1, 0.45)
                                    border.width: 1
                                }
                                contentItem: Text {
                                    text: vm.avatarInitials
                                    textFormat: Text.PlainText
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    font.family: Theme.labelLarge.family
                                    font.pixelSize: 14
                                    font.weight: Font.Bold
                                    color: "white"
                                }
                            }
                        }

                        Column {
                            width: parent.width
                            spacing: 2
                            Text {
                                id: greetingText
                                objectName: "greeting"
                                text: vm.greeting
                                textFormat: Text.PlainText
                                font: Theme.bodyLarge
                                color: Qt.rgba(1, 1, 1, 0.75)
                                opacity: 0
                                NumberAnimation on opacity { from: 0; to: 1; duration: 400 }
                            }
                            Text {
                                id: nameText
                                objectName: "firstName"
                                width: parent.width
                                text: vm.firstName
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.family: Theme.headlineMedium.family
                                font.pixelSize: Theme.headlineMedium.pixelSize
                                font.weight: Font.ExtraBold
                                color: "white"
                                opacity: 0
                                property real slide: 1
                                transform: Translate { x: -nameText.slide * 0.05 * nameText.implicitWidth }
                                SequentialAnimation {
                                    running: true
                                    PauseAnimation { duration: 80 }
                                    ParallelAnimation {
                                        NumberAnimation { target: nameText; property: "opacity"; from: 0; to: 1; duration: 400 }
                                        NumberAnimation { target: nameText; property: "slide"; from: 1; to: 0; duration: 400; easing: Theme.easeOutCubic }
                                    }
                                }
                            }
                        }
                    }
                }

                // ---- the key figures, drawn 46 up over the header: the band keeps its
                // 172, so the quick actions (drawn 30 up) start 16 below the cards ----
                Item {
                    width: parent.width
                    height: vm.state === HomeViewModel.Error ? 0 : 172
                    z: 1

                    Row {
                        objectName: "kpiSkeleton"
                        visible: vm.state === HomeViewModel.Loading
                        x: 16
                        y: -46
                        spacing: 12
                        Repeater {
                            model: 3
                            Skeleton { width: 196; height: 172; radius: 20 }
                        }
                    }

                    ListView {
                        id: kpiList
                        objectName: "kpiCarousel"
                        visible: vm.state === HomeViewModel.Data
                        y: -46
                        width: parent.width
                        height: 172
                        orientation: ListView.Horizontal
                        spacing: 12
                        leftMargin: 16
                        rightMargin: 16
                        boundsBehavior: Flickable.StopAtBounds
                        model: vm.kpis
                        delegate: Item {
                            id: kpiCell
                            required property var modelData
                            required property int index
                            width: 196
                            height: 172
                            EntranceAnimation {
                                index: kpiCell.index
                                width: 196
                                height: 172
                                KpiCard {
                                    width: 196
                                    height: 172
                                    kpi: kpiCell.modelData.kpi
                                    icon: kpiCell.modelData.icon
                                    color: kpiCell.modelData.color === null ? undefined : kpiCell.modelData.color
                                }
                            }
                        }
                    }
                }

                // ---- the body ----
                Item {
                    width: parent.width
                    height: vm.state === HomeViewModel.Error ? Math.max(320, page.height - header.height - 16) : body.height

                    Column {
                        objectName: "homeSkeleton"
                        visible: vm.state === HomeViewModel.Loading
                        x: 16
                        y: 16 - 30
                        width: parent.width - 32
                        spacing: 16
                        Skeleton { height: 104; radius: 20 }
                        Skeleton { height: 260; radius: 20 }
                        Skeleton { height: 200; radius: 20 }
                    }

                    ErrorState {
                        objectName: "homeError"
                        visible: vm.state === HomeViewModel.Error
                        anchors.fill: parent
                        message: vm.errorText
                        retry: function () { vm.retry() }
                    }

                    Column {
                        id: body
                        visible: vm.state === HomeViewModel.Data
                        x: 16
                        width: parent.width - 32
                        spacing: 8

                        // Quick actions, drawn 30 up.
                        Item {
                            width: parent.width
                            height: actionsCard.height - 30 + 8
                            visible: page.has(HomeViewModel.QuickActions)

                            AppCard {
                                id: actionsCard
                                objectName: "quickActions"
                                y: -30 + (1 - actionsFade.value) * 0.1 * height
                                width: parent.width
                                padding: 12
                                opacity: actionsFade.value
                                QtObject {
                                    id: actionsFade
                                    property real value: 0
                                    NumberAnimation on value { from: 0; to: 1; duration: 350; easing: Theme.easeOutCubic }
                                }
                                Row {
                                    width: parent.width
                                    Repeater {
                                        model: vm.quickActions
                                        delegate: Item {
                                            required property var modelData
                                            width: parent.width / Math.max(1, vm.quickActions.length)
                                            height: actionColumn.implicitHeight + 12
                                            objectName: "quickAction-" + modelData.key
                                            Column {
                                                id: actionColumn
                                                y: 6
                                                width: parent.width
                                                spacing: 6
                                                IconBadge {
                                                    anchors.horizontalCenter: parent.horizontalCenter
                                                    size: 48
                                                    iconName: modelData.icon
                                                    color: modelData.color
                                                }
                                                Text {
                                                    width: parent.width
                                                    horizontalAlignment: Text.AlignHCenter
                                                    wrapMode: Text.Wrap
                                                    maximumLineCount: 2
                                                    elide: Text.ElideRight
                                                    text: modelData.label
                                                    textFormat: Text.PlainText
                                                    font: Theme.labelMedium
                                                    color: Theme.onSurface
                                                }
                                            }
                                            MouseArea {
                                                anchors.fill: parent
                                                cursorShape: Qt.PointingHandCursor
                                                onClicked: vm.runQuickAction(modelData.key)
                                            }
                                        }
                                    }
                                }
                            }
                        }

                        // Giving trend.
                        SectionHeader {
                            width: parent.width
                            visible: page.has(HomeViewModel.GivingTrend)
                            title: "Giving trend"
                            subtitle: "Posted contributions, last 12 months"
                        }
                        EntranceAnimation {
                            index: 1
                            width: parent.width
                            visible: page.has(HomeViewModel.GivingTrend)
                            AppCard {
                                objectName: "givingTrend"
                                width: parent.width
                                Item {
                                    width: parent.width
                                    height: 160
                                    visible: vm.givingTrendEmpty
                                    Text {
                                        anchors.centerIn: parent
                                        text: "No giving recorded yet"
                                        textFormat: Text.PlainText
                                        font: Theme.bodyMedium
                                        color: Theme.muted
                                    }
                                }
                                BarSeriesChart {
                                    visible: !vm.givingTrendEmpty
                                    width: parent.width
                                    height: visible ? 220 : 0
                                    points: vm.monthlyGiving
                                    color: Theme.primary
                                    highlightLast: true
                                    labelEvery: 2
                                    valueLabel: function (value) { return vm.moneyLabel(value) }
                                }
                            }
                        }

                        // Giving by fund.
                        SectionHeader {
                            width: parent.width
                            visible: page.has(HomeViewModel.GivingByFund)
                            title: "Giving by fund"
                            subtitle: vm.fundSubtitle
                        }
                        EntranceAnimation {
                            index: 2
                            width: parent.width
                            visible: page.has(HomeViewModel.GivingByFund)
                            AppCard {
                                objectName: "givingByFund"
                                width: parent.width
                                Item {
                                    width: parent.width
                                    height: 120
                                    visible: vm.fundsEmpty
                                    Text {
                                        anchors.centerIn: parent
                                        text: "No giving recorded this year"
                                        textFormat: Text.PlainText
                                        font: Theme.bodyMedium
                                        color: Theme.muted
                                    }
                                }
                                DonutChart {
                                    visible: !vm.fundsEmpty
                                    width: parent.width
                                    height: visible ? implicitHeight : 0
                                    points: vm.fundPoints
                                    total: vm.fundTotal
                                    centerLabel: "This year"
                                    valueLabel: function (value) { return vm.moneyCompactLabel(value) }
                                    size: 170
                                }
                            }
                        }

                        // Recent gifts.
                        SectionHeader {
                            width: parent.width
                            visible: page.has(HomeViewModel.RecentGifts)
                            title: "Recent gifts"
                            actionLabel: "See all"
                            action: function () { vm.seeAllGiving() }
                        }
                        AppCard {
                            width: parent.width
                            visible: page.has(HomeViewModel.RecentGifts) && vm.recentGifts.length === 0
                            Text {
                                width: parent.width
                                text: "No posted contributions yet."
                                textFormat: Text.PlainText
                                font: Theme.bodyMedium
                                color: Theme.muted
                            }
                        }
                        EntranceAnimation {
                            index: 3
                            width: parent.width
                            visible: page.has(HomeViewModel.RecentGifts) && vm.recentGifts.length > 0
                            AppCard {
                                objectName: "recentGifts"
                                width: parent.width
                                padding: 0
                                Column {
                                    width: parent.width
                                    Repeater {
                                        model: vm.recentGifts
                                        delegate: Item {
                                            required property var modelData
                                            required property int index
                                            width: parent.width
                                            height: 68
                                            Rectangle {
                                                visible: index > 0
                                                x: 72
                                                width: parent.width - 72 - 16
                                                height: 1
                                                color: Theme.outlineVariant
                                            }
                                            InitialsAvatar {
                                                x: 16
                                                anchors.verticalCenter: parent.verticalCenter
                                                size: 42
                                                name: modelData.avatarName
                                            }
                                            Column {
                                                x: 72
                                                anchors.verticalCenter: parent.verticalCenter
                                                width: parent.width - 72 - amountText.width - 32
                                                spacing: 2
                                                Text {
                                                    width: parent.width
                                                    text: modelData.giver
                                                    textFormat: Text.PlainText
                                                    elide: Text.ElideRight
                                                    maximumLineCount: 1
                                                    font: Theme.titleSmall
                                                    color: Theme.onSurface
                                                }
                                                MutedText { width: parent.width; text: modelData.detail }
                                            }
                                            Text {
                                                id: amountText
                                                anchors.right: parent.right
                                                anchors.rightMargin: 16
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: modelData.amount
                                                textFormat: Text.PlainText
                                                font.family: Theme.titleSmall.family
                                                font.pixelSize: Theme.titleSmall.pixelSize
                                                font.weight: Font.Bold
                                                color: Theme.primary
                                            }
                                        }
                                    }
                                }
                            }
                        }

                        // Birthdays, always.
                        SectionHeader {
                            width: parent.width
                            visible: page.has(HomeViewModel.Birthdays)
                            title: "Birthdays"
                            subtitle: "Celebrate with them in the next 2 weeks"
                        }
                        AppCard {
                            width: parent.width
                            visible: page.has(HomeViewModel.Birthdays) && vm.birthdays.length === 0
                            Text {
                                width: parent.width
                                text: "No birthdays coming up."
                                textFormat: Text.PlainText
                                font: Theme.bodyMedium
                                color: Theme.muted
                            }
                        }
                        ListView {
                            objectName: "birthdays"
                            visible: page.has(HomeViewModel.Birthdays) && vm.birthdays.length > 0
                            width: parent.width
                            height: 132
                            orientation: ListView.Horizontal
                            spacing: 12
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            model: vm.birthdays
                            delegate: Item {
                                id: birthdayCell
                                required property var modelData
                                required property int index
                                width: 168
                                height: 132
                                EntranceAnimation {
                                index: birthdayCell.index
                                width: 168
                                height: 132
                                AppCard {
                                    width: 168
                                    height: 132
                                    padding: 14
                                    color: modelData.today ? Qt.tint(Theme.card.color, Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.18))
                                                           : Theme.card.color
                                    tap: birthdayCell.modelData.tappable ? function () { vm.openBirthday(birthdayCell.index) } : null
                                    Column {
                                        width: parent.width
                                        spacing: 8
                                        Item {
                                            width: parent.width
                                            height: 34
                                            InitialsAvatar { size: 34; name: modelData.avatarName }
                                            AppIcon {
                                                anchors.right: parent.right
                                                anchors.verticalCenter: parent.verticalCenter
                                                name: "cake"
                                                size: 22
                                                color: modelData.today ? AppColors.amber : AppColors.plum
                                            }
                                        }
                                        Text {
                                            width: parent.width
                                            text: modelData.name
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                            font: Theme.titleSmall
                                            color: Theme.onSurface
                                        }
                                        MutedText {
                                            width: parent.width
                                            maximumLineCount: 2
                                            wrapMode: Text.Wrap
                                            text: modelData.detail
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
