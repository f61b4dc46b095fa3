import QtQuick
import QtQuick.Controls
import Solvendara

// A member's profile: the coloured header with the name and labels, the contact buttons,
// giving, pledges, groups, documents and the three cards of details.
Rectangle {
    id: page

    property var route
    required property MembersContextHolder context
    readonly property MemberProfileViewModel model: vm
    // The member's documents, below the groups.
    property Component documentsSection: Component {
        MemberDocumentsSection {
            context: page.context.documents
            member: ({ id: vm.memberId, fullName: vm.fullName, memberNumber: vm.memberNumber })
        }
    }

    color: Theme.background

    readonly property string heroTag: "member-avatar-" + vm.memberId
    property Item heroItem: null

    Component { id: heroComponent; HeroFlight {} }

    // The avatar from the list lands on the first header shown, the loading one included.
    function landHero(item) {
        heroItem = item
        const flight = HeroFlights.land(heroTag)
        if (flight.from !== undefined && item.Window.window)
            heroComponent.createObject(item.Window.window.contentItem, { from: flight.from, to: item, name: flight.name })
    }

    function goBack() {
        const flight = HeroFlights.home(heroTag)
        if (flight.to !== undefined && heroItem && heroItem.Window.window) {
            const at = heroItem.mapToItem(null, 0, 0)
            heroComponent.createObject(heroItem.Window.window.contentItem,
                                       { from: Qt.rect(at.x, at.y, heroItem.width, heroItem.height), to: flight.to, name: flight.name })
        }
        Router.pop()
    }

    MemberProfileViewModel {
        id: vm
        context: page.context
        memberId: page.route && page.route.arguments ? Number(page.route.arguments.id) : 0
    }

    component Pill: Rectangle {
        id: pill
        property string label
        property string icon
        height: 26
        width: pillRow.implicitWidth + 20
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.16)
        Row {
            id: pillRow
            anchors.centerIn: parent
            spacing: 4
            AppIcon {
                visible: pill.icon !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: pill.icon
                size: 13
                color: AppColors.gold
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: pill.label
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: "white"
            }
        }
    }

    component Header: Item {
        id: header
        property bool placeholder: false
        property int memberId: 0
        property string fullName: ""
        property string title: ""
        property var pills: []
        signal appeared(Item avatar)
        BrandSurface { anchors.fill: parent }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 72
            spacing: 10
            Rectangle {
                id: ring
                objectName: "member-avatar-" + header.memberId
                Component.onCompleted: Qt.callLater(function () { header.appeared(ring) })
                anchors.horizontalCenter: parent.horizontalCenter
                width: 96
                height: width
                radius: width / 2
                color: Qt.rgba(1, 1, 1, header.placeholder ? 0.2 : 0.25)
                InitialsAvatar {
                    visible: !header.placeholder
                    anchors.centerIn: parent
                    name: header.fullName
                    size: 88
                }
            }
            Text {
                visible: !header.placeholder
                anchors.horizontalCenter: parent.horizontalCenter
                text: header.title
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 24
                font.weight: Font.ExtraBold
                color: "white"
                NumberAnimation on opacity { from: 0; to: 1; duration: 350 }
            }
            Row {
                visible: !header.placeholder
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6
                Repeater {
                    model: header.pills
                    Pill {
                        required label
                        required icon
                    }
                }
            }
        }
    }

    component DetailCard: AppCard {
        id: card
        property var rows: []
        Column {
            width: parent.width
            Repeater {
                model: card.rows
                InfoRow {
                    required property string icon
                    required label
                    required value
                    width: parent.width
                    iconName: icon
                }
            }
        }
    }

    // While the member loads: the same bar with an empty circle, and placeholder blocks.
    Item {
        anchors.fill: parent
        visible: vm.state === MemberProfileViewModel.Loading
        Flickable {
            id: loadingList
            anchors.fill: parent
            contentHeight: loadingBlocks.height + 32
            Column {
                id: loadingBlocks
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 16
                Skeleton { height: 80; radius: 20 }
                Skeleton { height: 96; radius: 20 }
                Skeleton { height: 220; radius: 20 }
            }
        }
        CollapsingAppBar {
            flickable: loadingList
            width: parent.width
            expandedHeight: 290
            collapsedHeight: 56
            color: AppColors.plum
            foreground: "white"
            showBack: true
            onBack: page.goBack()
            background: Component { Header { placeholder: true; memberId: vm.memberId; onAppeared: (avatar) => page.landHero(avatar) } }
        }
    }

    Item {
        anchors.fill: parent
        visible: vm.state === MemberProfileViewModel.Error
        AppBar {
            id: errorBar
            width: parent.width
            showBack: true
            onBack: page.goBack()
        }
        ErrorState {
            anchors.top: errorBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            message: vm.errorText
            retry: function () { vm.retry() }
        }
    }

    Item {
        anchors.fill: parent
        visible: vm.state === MemberProfileViewModel.Member

        PullToRefresh {
            anchors.fill: parent
            flickable: profile
            busy: vm.refreshing
            indicatorOffset: 290
            refresh: function () { vm.refresh() }

            Flickable {
                id: profile
                objectName: "profileList"
                anchors.fill: parent
                contentHeight: body.height + 40

                Column {
                    id: body
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 12

                    EntranceAnimation {
                        index: 0
                        width: parent.width
                        Row {
                            width: parent.width
                            spacing: 10
                            Repeater {
                                model: vm.contacts
                                AppCard {
                                    required property var modelData
                                    required property int index
                                    objectName: "contact-" + modelData.label
                                    width: (parent.width - 30) / 4
                                    padding: 12
                                    opacity: modelData.enabled ? 1 : 0.4
                                    tap: function () { vm.openContact(index) }
                                    Column {
                                        width: parent.width
                                        spacing: 6
                                        AppIcon {
                                            anchors.horizontalCenter: parent.horizontalCenter
                                            name: modelData.icon
                                            size: 24
                                            color: modelData.color === MemberProfileViewModel.Blue ? AppColors.blue : modelData.color === MemberProfileViewModel.Green ? AppColors.green : Theme.primary
                                        }
                                        Text {
                                            anchors.horizontalCenter: parent.horizontalCenter
                                            text: modelData.label
                                            textFormat: Text.PlainText
                                            font: Theme.labelLarge
                                            color: Theme.onSurface
                                        }
                                    }
                                }
                            }
                        }
                    }

                    Column {
                        objectName: "givingBlock"
                        visible: vm.hasGiving
                        width: parent.width
                        spacing: 12
                        SectionHeader {
                            width: parent.width
                            title: "Giving"
                            actionLabel: vm.canRecordGiving ? "Record gift" : ""
                            action: vm.canRecordGiving ? function () { vm.recordGift() } : null
                        }
                        EntranceAnimation {
                            index: 1
                            width: parent.width
                            Item {
                                width: parent.width
                                height: 88
                                BrandSurface { anchors.fill: parent; radius: 20 }
                                Row {
                                    anchors.fill: parent
                                    Repeater {
                                        model: vm.givingFigures
                                        Item {
                                            required property var modelData
                                            required property int index
                                            width: parent.width / 3
                                            height: parent.height
                                            Rectangle {
                                                visible: index > 0
                                                width: 1
                                                height: 40
                                                anchors.verticalCenter: parent.verticalCenter
                                                color: Qt.rgba(1, 1, 1, 0.24)
                                            }
                                            Column {
                                                anchors.centerIn: parent
                                                width: parent.width - 16
                                                Text {
                                                    width: parent.width
                                                    horizontalAlignment: Text.AlignHCenter
                                                    text: modelData.value
                                                    textFormat: Text.PlainText
                                                    fontSizeMode: Text.HorizontalFit
                                                    minimumPixelSize: 10
                                                    font.family: Theme.fontFamily
                                                    font.pixelSize: 18
                                                    font.weight: Font.ExtraBold
                                                    color: "white"
                                                }
                                                Text {
                                                    width: parent.width
                                                    horizontalAlignment: Text.AlignHCenter
                                                    text: modelData.label
                                                    textFormat: Text.PlainText
                                                    font.family: Theme.fontFamily
                                                    font.pixelSize: 12
                                                    color: Qt.rgba(1, 1, 1, 0.75)
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                        EntranceAnimation {
                            index: 2
                            width: parent.width
                            visible: vm.recentGifts.count > 0
                            AppCard {
                                width: parent.width
                                padding: 0
                                Column {
                                    width: parent.width
                                    Repeater {
                                        model: vm.recentGifts
                                        Column {
                                            id: gift
                                            required property var contribution
                                            required property int index
                                            width: parent.width
                                            Divider { visible: gift.index > 0; width: parent.width }
                                            ContributionTile {
                                                width: parent.width
                                                contribution: gift.contribution
                                                showGiver: false
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }

                    Column {
                        visible: vm.pledges.count > 0
                        width: parent.width
                        spacing: 12
                        SectionHeader { width: parent.width; title: "Pledges" }
                        Repeater {
                            model: vm.pledges
                            EntranceAnimation {
                                id: pledge
                                required property int row
                                required property string title
                                required property string number
                                required property string percentText
                                required property real fraction
                                required property string line
                                required property bool canEdit
                                required property bool canDelete
                                index: 3
                                width: parent.width
                                AppCard {
                                    width: parent.width
                                    Column {
                                        width: parent.width
                                        spacing: 10
                                        Item {
                                            width: parent.width
                                            height: 40
                                            IconBadge {
                                                id: badge
                                                anchors.verticalCenter: parent.verticalCenter
                                                iconName: "handshake"
                                                color: AppColors.amber
                                                size: 38
                                            }
                                            Column {
                                                anchors.left: badge.right
                                                anchors.leftMargin: 12
                                                anchors.right: percent.left
                                                anchors.verticalCenter: parent.verticalCenter
                                                Text {
                                                    width: parent.width
                                                    text: pledge.title
                                                    textFormat: Text.PlainText
                                                    elide: Text.ElideRight
                                                    font: Theme.titleSmall
                                                    color: Theme.onSurface
                                                }
                                                Text {
                                                    text: pledge.number
                                                    textFormat: Text.PlainText
                                                    font: Theme.bodySmall
                                                    color: Theme.muted
                                                }
                                            }
                                            Text {
                                                id: percent
                                                anchors.right: pledgeMenu.left
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: pledge.percentText
                                                textFormat: Text.PlainText
                                                font: Theme.titleMedium
                                                color: Theme.onSurface
                                            }
                                            EditDeleteMenu {
                                                id: pledgeMenu
                                                anchors.right: parent.right
                                                anchors.verticalCenter: parent.verticalCenter
                                                edit: pledge.canEdit ? function () { vm.editPledge(pledge.row) } : null
                                                remove: pledge.canDelete ? function () { vm.deletePledge(pledge.row) } : null
                                            }
                                        }
                                        ProgressTrack {
                                            width: parent.width
                                            height: 8
                                            value: pledge.fraction
                                            color: AppColors.amber
                                        }
                                        Text {
                                            width: parent.width
                                            text: pledge.line
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            font: Theme.bodySmall
                                            color: Theme.muted
                                        }
                                    }
                                }
                            }
                        }
                    }

                    Column {
                        visible: vm.groups.count > 0
                        width: parent.width
                        spacing: 12
                        SectionHeader { width: parent.width; title: "Groups & teams" }
                        Flow {
                            width: parent.width
                            spacing: 8
                            Repeater {
                                model: vm.groups
                                ChoiceChip {
                                    required property string label
                                    required property int index
                                    text: label
                                    iconName: "groups"
                                    onClicked: vm.openGroup(index)
                                }
                            }
                        }
                    }

                    Loader {
                        objectName: "memberDocumentsSlot"
                        width: parent.width
                        active: page.documentsSection !== null
                        sourceComponent: page.documentsSection
                        // A section hidden (no right to read documents) takes no room.
                        visible: item !== null && item.model.canRead
                    }

                    SectionHeader { width: parent.width; title: "Personal" }
                    DetailCard { width: parent.width; rows: vm.personalRows }
                    SectionHeader { width: parent.width; title: "Contact" }
                    DetailCard { width: parent.width; rows: vm.contactRows }
                    SectionHeader { width: parent.width; title: "Church life" }
                    DetailCard { width: parent.width; rows: vm.churchRows }

                    Text {
                        width: parent.width
                        topPadding: 8
                        horizontalAlignment: Text.AlignHCenter
                        text: vm.memberNumber
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        font.letterSpacing: 1.2
                        color: Theme.muted
                    }
                }
            }
        }

        CollapsingAppBar {
            flickable: profile
            width: parent.width
            expandedHeight: 290
            collapsedHeight: 56
            title: vm.title
            color: AppColors.plum
            foreground: "white"
            showBack: true
            onBack: page.goBack()
            background: Component {
                Header {
                    memberId: vm.memberId
                    fullName: vm.fullName
                    title: vm.title
                    pills: vm.pills
                    onAppeared: (avatar) => page.landHero(avatar)
                }
            }
            EditDeleteMenu {
                color: "white"
                edit: vm.canEdit ? function () { vm.edit() } : null
                remove: vm.canDelete ? function () { vm.deleteMember() } : null
            }
        }
    }
}
