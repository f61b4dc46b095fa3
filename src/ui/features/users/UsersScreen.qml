import QtQuick
import QtQuick.Controls
import Solvendara

// Users and roles: who may sign in and with which roles, the roles with their user counts,
// and "Add user". Only for those who may manage users.
Rectangle {
    id: page

    property var route
    required property UsersContextHolder context
    readonly property UsersViewModel model: vm

    color: Theme.background

    UsersViewModel { id: vm; context: page.context }

    AppBar {
        id: bar
        width: parent.width
        title: "Users & roles"
        showBack: true
        onBack: Router.pop()
    }

    EmptyState {
        objectName: "administrators-only"
        visible: !vm.canManage
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        iconName: "lock"
        title: "Administrators only"
        message: "Ask an administrator to add users or change roles."
    }

    PullToRefresh {
        visible: vm.canManage
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        busy: vm.refreshing
        refresh: () => vm.refresh()

        Flickable {
            id: flick
            clip: true
            anchors.fill: parent
            contentHeight: list.implicitHeight + 96

            Column {
                id: list
                x: 16
                y: 8
                width: flick.width - 32
                spacing: 12

                SectionHeader {
                    width: parent.width
                    title: "Users"
                    subtitle: "Who can sign in and what they may do"
                }

                Skeleton {
                    visible: vm.usersState === UsersViewModel.Loading
                    width: parent.width
                    height: 220
                }

                ErrorState {
                    objectName: "users-error"
                    visible: vm.usersState === UsersViewModel.Error
                    width: parent.width
                    message: vm.usersError
                    retry: () => vm.retryUsers()
                }

                AppCard {
                    objectName: "user-rows"
                    visible: vm.usersState === UsersViewModel.Data || vm.usersState === UsersViewModel.Empty
                    width: parent.width
                    padding: 0
                    topPadding: 4
                    bottomPadding: 4

                    Column {
                        width: parent.width
                        Repeater {
                            model: vm.users
                            delegate: Column {
                                id: userRow
                                required property string userName
                                required property string subtitle
                                required property bool inactive
                                required property int index
                                width: parent.width
                                Divider { visible: index > 0; width: parent.width }
                                ItemDelegate {
                                    objectName: "user-row"
                                    width: parent.width
                                    onClicked: vm.editUser(index)
                                    contentItem: Row {
                                        spacing: 12
                                        InitialsAvatar {
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: userRow.userName
                                            size: 40
                                        }
                                        Column {
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: parent.width - 40 - 24 - 24
                                            Text {
                                                width: parent.width
                                                text: userRow.userName
                                                textFormat: Text.PlainText
                                                elide: Text.ElideRight
                                                font.family: Theme.fontFamily
                                                font.pixelSize: Theme.bodyLarge.pixelSize
                                                font.weight: Font.DemiBold
                                                font.strikeout: userRow.inactive
                                                color: userRow.inactive ? Theme.muted : Theme.onSurface
                                            }
                                            Text {
                                                width: parent.width
                                                visible: userRow.subtitle.length > 0
                                                text: userRow.subtitle
                                                textFormat: Text.PlainText
                                                elide: Text.ElideRight
                                                font: Theme.bodySmall
                                                color: Theme.muted
                                            }
                                        }
                                        AppIcon {
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: "edit"
                                            size: 20
                                            color: Theme.muted
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                SectionHeader {
                    width: parent.width
                    title: "Roles"
                }

                Skeleton {
                    visible: vm.rolesState === UsersViewModel.Loading
                    width: parent.width
                    height: 120
                }

                ErrorState {
                    objectName: "roles-error"
                    visible: vm.rolesState === UsersViewModel.Error
                    width: parent.width
                    message: vm.rolesError
                }

                AppCard {
                    objectName: "role-rows"
                    visible: vm.rolesState === UsersViewModel.Data || vm.rolesState === UsersViewModel.Empty
                    width: parent.width
                    padding: 0
                    topPadding: 4
                    bottomPadding: 4

                    Column {
                        width: parent.width
                        Repeater {
                            model: vm.roles
                            delegate: ListTile {
                                required property string name
                                required iconName
                                required subtitle
                                width: parent.width
                                iconColor: Theme.primary
                                text: name
                            }
                        }
                    }
                }

                Text {
                    width: parent.width
                    text: "Each role's permissions are the same on the web, the desktop app and this phone."
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: Theme.bodySmall
                    color: Theme.muted
                }
            }
        }
    }

    Fab {
        objectName: "add-user"
        visible: vm.showAddButton
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "person_add"
        text: "Add user"
        onClicked: vm.addUser()
    }
}
