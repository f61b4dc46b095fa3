import QtQuick
import QtQuick.Controls
import Solvendara

// The profile tab: who is signed in, the church, the ways to its other screens, the tour,
// the theme, the password change and signing out.
Rectangle {
    id: page

    required property ProfileContextHolder context
    property var route
    readonly property ProfileViewModel model: vm
    readonly property alias changeSheet: changeSheet

    color: Theme.background

    ProfileViewModel { id: vm; context: page.context.account }

    function has(section) { return vm.sections.includes(section) }

    component SectionTitle: Text {
        width: parent ? parent.width : 0
        topPadding: 16
        bottomPadding: 4
        textFormat: Text.PlainText
        font: Theme.titleSmall
        color: Theme.muted
    }
    component Card: Rectangle {
        default property alias content: inner.data
        width: parent ? parent.width : 0
        height: inner.implicitHeight + 16
        radius: Theme.card.radius
        color: Theme.card.color
        border.color: Theme.card.borderColor
        border.width: Theme.card.borderWidth
        Column {
            id: inner
            x: 16
            y: 8
            width: parent.width - 32
        }
    }
    component InfoLine: Row {
        property string label
        property string value
        width: parent ? parent.width : 0
        height: 40
        Text {
            width: parent.width * 0.4
            anchors.verticalCenter: parent.verticalCenter
            text: parent.label
            textFormat: Text.PlainText
            font: Theme.bodyMedium
            color: Theme.muted
        }
        Text {
            width: parent.width * 0.6
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            text: parent.value.length > 0 ? parent.value : "—"
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.bodyMedium
            color: Theme.onSurface
        }
    }
    component LinkRow: ItemDelegate {
        property string title
        property string subtitle
        property bool chevron: true
        width: parent ? parent.width : 0
        contentItem: Row {
            spacing: 8
            Column {
                width: parent.width - 32
                anchors.verticalCenter: parent.verticalCenter
                Text { width: parent.width; text: title; textFormat: Text.PlainText; font: Theme.bodyLarge; color: Theme.onSurface }
                Text {
                    visible: subtitle.length > 0
                    width: parent.width
                    text: subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: Theme.bodySmall
                    color: Theme.muted
                }
            }
            AppIcon { visible: chevron; name: "chevron_right"; size: 22; color: Theme.muted; anchors.verticalCenter: parent.verticalCenter }
        }
    }

    Flickable {
        anchors.fill: parent
        visible: vm.signedIn
        contentHeight: list.implicitHeight + 56
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: list
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 8

            Text {
                text: "Profile"
                textFormat: Text.PlainText
                font: Theme.headlineMedium
                color: Theme.onSurface
            }

            EntranceAnimation {
                index: 0; width: parent.width
                BrandSurface {
                    objectName: "profile-header"
                    width: parent.width
                    height: header.implicitHeight + 40
                    radius: 26
                    // The ornaments reach the edges: keep them inside the rounded corners.
                    RoundedClip {
                        anchors.fill: parent
                        radius: 26
                        HeaderOrnaments {}
                    }
                    Row {
                        id: header
                        x: 20
                        y: 20
                        width: parent.width - 40
                        spacing: 16
                        Rectangle {
                            width: 70
                            height: 70
                            radius: 35
                            color: Qt.rgba(1, 1, 1, 0.25)
                            Rectangle {
                                anchors.centerIn: parent
                                width: 64
                                height: 64
                                radius: 32
                                color: AppColors.forLabel(vm.displayName)
                                Text {
                                    anchors.centerIn: parent
                                    text: Fmt.initials(vm.displayName)
                                    textFormat: Text.PlainText
                                    font: Theme.titleLarge
                                    color: "white"
                                }
                            }
                        }
                        Column {
                            width: parent.width - 86
                            spacing: 4
                            Text { width: parent.width; text: vm.displayName; textFormat: Text.PlainText; elide: Text.ElideRight; font.family: Theme.fontFamily; font.pixelSize: 20; font.weight: Font.ExtraBold; color: "white" }
                            Text { width: parent.width; text: vm.userName; textFormat: Text.PlainText; elide: Text.ElideRight; font: Theme.bodyMedium; color: Qt.rgba(1, 1, 1, 0.8) }
                            Flow {
                                width: parent.width
                                spacing: 6
                                Repeater {
                                    model: vm.pills
                                    Rectangle {
                                        readonly property bool demo: vm.isDemo && index === vm.pills.length - 1
                                        width: pill.implicitWidth + 20
                                        height: pill.implicitHeight + 8
                                        radius: height / 2
                                        color: demo ? "#FBC438" : Qt.rgba(1, 1, 1, 0.16)
                                        Text { id: pill; anchors.centerIn: parent; text: modelData; textFormat: Text.PlainText; font: Theme.labelMedium; color: parent.demo ? "#24101F" : "white" }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            SectionTitle { text: "Your church" }
            EntranceAnimation {
                index: 1; width: parent.width
                Card {
                    Repeater {
                        model: vm.churchRows
                        InfoLine { label: modelData.label; value: modelData.value }
                    }
                }
            }

            SectionTitle { text: "Desktop core"; visible: page.has(ProfileViewModel.CoreSection) }
            // Only over a church file; its view model reads the connection when made.
            EntranceAnimation {
                index: 2; width: parent.width; visible: page.has(ProfileViewModel.CoreSection)
                Loader {
                    objectName: "core-card"
                    active: page.has(ProfileViewModel.CoreSection)
                    visible: active
                    width: parent.width
                    sourceComponent: CoreCard { context: page.context.coreCard }
                }
            }

            SectionTitle { text: "Church" }
            EntranceAnimation {
                index: 2; width: parent.width
                Card {
                    Repeater {
                        model: vm.churchLinks
                        Column {
                            width: parent.width
                            Divider { visible: index > 0 }
                            LinkRow {
                                objectName: "row-" + modelData.key
                                title: modelData.title
                                subtitle: modelData.subtitle
                                chevron: modelData.chevron
                                onClicked: vm.openRow(modelData.link)
                            }
                        }
                    }
                }
            }

            SectionTitle { text: "Data" }
            EntranceAnimation {
                index: 2; width: parent.width
                Card {
                    LinkRow {
                        objectName: "row-data"
                        title: "Import, export & sync"
                        subtitle: vm.dataSubtitle
                        onClicked: vm.openRow(ProfileViewModel.Data)
                    }
                }
            }

            SectionTitle { text: "Appearance" }
            EntranceAnimation {
                index: 2; width: parent.width
                Card {
                    Text { topPadding: 8; bottomPadding: 8; text: "Theme"; textFormat: Text.PlainText; font: Theme.bodyLarge; color: Theme.onSurface }
                    SegmentedButton {
                        objectName: "theme-choice"
                        width: parent.width
                        segments: [{ key: "system", label: "System" }, { key: "light", label: "Light" }, { key: "dark", label: "Dark" }]
                        value: vm.themeMode
                        onSelected: key => vm.chooseTheme(key)
                    }
                    Item { width: 1; height: 8 }
                }
            }

            SectionTitle { text: "Account"; visible: page.has(ProfileViewModel.AccountSection) }
            EntranceAnimation {
                index: 2; width: parent.width; visible: page.has(ProfileViewModel.AccountSection)
                Card {
                    visible: page.has(ProfileViewModel.AccountSection)
                    LinkRow {
                        objectName: "row-change-password"
                        title: "Change password"
                        subtitle: vm.userName
                        onClicked: changeSheet.open()
                    }
                }
            }

            SectionTitle { text: "About" }
            EntranceAnimation {
                index: 3; width: parent.width
                Card {
                    InfoLine { label: "Data"; value: vm.aboutData }
                    InfoLine { label: "Version"; value: "Solvendara Church 2.1.0" }
                }
            }

            Item { width: 1; height: 8 }
            OutlinedButton {
                objectName: "sign-out"
                width: parent.width
                text: "Sign out"
                foreground: Theme.error
                borderColor: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.4)
                onClicked: signOutDialog.open()
            }
            AppWordmark {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 28
            }
        }
    }

    ChangePasswordSheet { id: changeSheet; context: page.context.account }

    AppDialog {
        id: signOutDialog
        objectName: "sign-out-dialog"
        title: "Sign out?"
        message: vm.signOutText
        defaultButton: signOutConfirm
        actions: [
            TextButton {
                objectName: "sign-out-cancel"
                text: "Cancel"
                onClicked: signOutDialog.reject()
            },
            FilledButton {
                id: signOutConfirm
                objectName: "sign-out-confirm"
                text: "Sign out"
                color: Theme.error
                foreground: Theme.onError
                implicitWidth: Math.max(110, implicitContentWidth + leftPadding + rightPadding)
                implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
                onClicked: signOutDialog.accept()
            }
        ]
        onAccepted: vm.signOut()
    }
}
