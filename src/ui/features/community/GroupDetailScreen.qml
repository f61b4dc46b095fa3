import QtQuick
import QtQuick.Controls
import Solvendara

// One group's page under a pinned collapsing title: its members, and by right adding a
// member, editing or deleting the group. Everything shown comes from GroupDetailViewModel.
Rectangle {
    id: page

    property var route
    required property CommunityContextHolder context
    readonly property GroupDetailViewModel model: vm
    readonly property alias list: list

    color: Theme.background

    GroupDetailViewModel {
        id: vm
        context: page.context
        groupId: page.route && page.route.arguments ? parseInt(page.route.arguments.id) || 0 : 0
        name: page.route && page.route.arguments && page.route.arguments.name !== undefined ? page.route.arguments.name : ""
    }

    ListView {
        id: list
        objectName: "membersList"
        anchors.fill: parent
        visible: vm.state === GroupDetailViewModel.Data
        spacing: 10
        bottomMargin: 24
        model: vm.members
        header: Item {
            width: list.width
            height: countLine.implicitHeight + 16
            Text {
                id: countLine
                objectName: "countLine"
                x: 20
                y: 8
                text: vm.countText
                textFormat: Text.PlainText
                font: Theme.bodyMedium
                color: Theme.muted
            }
        }
        delegate: Item {
            id: row
            required property string avatarName
            required property string name
            required property string since
            required property string role
            required property bool canCall
            required property int index
            width: list.width
            height: memberCard.height
            EntranceAnimation {
            index: row.index
            x: 16
            width: parent.width - 32
            height: memberCard.height
            AppCard {
                id: memberCard
                objectName: "memberCard-" + row.index
                width: parent.width
                padding: 12
                tap: function () { vm.openMember(row.index) }
                Item {
                    width: parent.width
                    height: 48
                    InitialsAvatar {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 44
                        name: row.avatarName
                    }
                    Column {
                        x: 56
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 56 - trailing.width - 8
                        spacing: 2
                        Text {
                            width: parent.width
                            text: row.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Theme.titleSmall
                            color: Theme.onSurface
                        }
                        Text {
                            width: parent.width
                            text: row.since
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Theme.bodySmall
                            color: Theme.muted
                        }
                    }
                    Row {
                        id: trailing
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        StatusPill {
                            visible: row.role !== ""
                            anchors.verticalCenter: parent.verticalCenter
                            label: row.role
                            color: AppColors.amber
                        }
                        IconButton {
                            objectName: "callButton"
                            visible: row.canCall
                            anchors.verticalCenter: parent.verticalCenter
                            iconName: "call"
                            color: Theme.primary
                            tooltip: "Call"
                            onClicked: vm.call(row.index)
                        }
                    }
                }
            }
            }
        }
    }

    // The states without a list fill the page below the bar.
    Item {
        anchors.fill: parent
        anchors.topMargin: bar.height
        ListSkeleton {
            visible: vm.state === GroupDetailViewModel.Loading
            width: parent.width
            count: 8
        }
        ErrorState {
            visible: vm.state === GroupDetailViewModel.Error
            anchors.fill: parent
            message: vm.errorText
            retry: function () { vm.retry() }
        }
        EmptyState {
            visible: vm.state === GroupDetailViewModel.Empty
            anchors.centerIn: parent
            iconName: "group_off"
            title: "No members in this group yet"
        }
    }

    CollapsingAppBar {
        id: bar
        objectName: "groupBar"
        width: parent.width
        flickable: list
        title: vm.title
        color: Qt.tint(Theme.surface, Qt.rgba(vm.tint.r, vm.tint.g, vm.tint.b, 0.1))
        showBack: true
        onBack: Router.pop()

        IconButton {
            objectName: "addMemberButton"
            visible: vm.showAddMember
            iconName: "person_add"
            color: Theme.onSurface
            tooltip: "Add a member"
            onClicked: vm.addMember()
        }
        EditDeleteMenu {
            objectName: "groupMenu"
            editLabel: "Edit group"
            edit: vm.canEdit ? function () { vm.editGroup() } : null
            remove: vm.canDelete ? function () { vm.deleteGroup() } : null
        }
    }
}
