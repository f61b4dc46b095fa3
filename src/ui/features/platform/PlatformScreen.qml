import QtQuick
import Solvendara

// The operator console: the wordmark and who is signed in above, the three tabs below. Only
// the shown tab exists, so a tab chosen again loads afresh.
Rectangle {
    id: page

    property var route
    required property PlatformContextHolder context
    readonly property PlatformViewModel model: vm
    readonly property Item tab: body.item

    color: Theme.background

    PlatformViewModel { id: vm; context: page.context }

    Item {
        id: bar
        width: parent.width
        // The wordmark's tag line and the user's line need more than a plain app bar.
        height: Math.max(76, heading.implicitHeight + 24)

        Column {
            id: heading
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            AppWordmark { size: 30 }
            Text {
                objectName: "console-user"
                text: vm.subtitle
                textFormat: Text.PlainText
                font: Theme.bodySmall
                color: Theme.muted
            }
        }

        IconButton {
            objectName: "sign-out"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            iconName: "logout"
            tooltip: "Sign out"
            onClicked: vm.signOut()
        }
    }

    Loader {
        id: body
        anchors.top: bar.bottom
        anchors.bottom: navigation.top
        width: parent.width
        sourceComponent: [overview, churches, settings][vm.currentTab]
    }

    Component { id: overview; PlatformOverviewTab { context: page.context } }
    Component { id: churches; PlatformChurchesTab { context: page.context } }
    Component { id: settings; PlatformSettingsTab { context: page.context } }

    NavigationBar {
        id: navigation
        objectName: "console-tabs"
        anchors.bottom: parent.bottom
        width: parent.width
        currentIndex: vm.currentTab
        destinations: [
            { label: vm.tabs[0], icon: "insights", selectedIcon: "insights" },
            { label: vm.tabs[1], icon: "church", selectedIcon: "church" },
            { label: vm.tabs[2], icon: "settings", selectedIcon: "settings" }
        ]
        onChosen: (index) => vm.currentTab = index
    }
}
