import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvendara

// The giving tab: contributions, pledge campaigns and insights. The contributions tab stays
// alive across switches; the other two are made only while shown, so they read anew.
Rectangle {
    id: page

    property var route
    required property GivingContextHolder context
    readonly property GivingViewModel model: vm
    property alias currentTab: tabBar.currentIndex

    color: Theme.background

    GivingViewModel { id: vm; context: page.context }

    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 64

        Text {
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: "Giving"
            textFormat: Text.PlainText
            font: Theme.headlineSmall
            color: Theme.onSurface
        }

        IconButton {
            id: addButton
            objectName: "givingAddMenu"
            visible: vm.canRecordGiving
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            iconName: "add"
            tooltip: "Pledges"
            showTooltip: !addMenu.visible
            onClicked: addMenu.opened ? addMenu.close() : addMenu.open()

            AppMenu {
                id: addMenu
                objectName: "givingMenu"
                x: addButton.width - width
                y: addButton.height
                Repeater {
                    model: vm.addMenu
                    MenuEntry {
                        required property var modelData
                        text: modelData.label
                        onClicked: {
                            addMenu.close()
                            vm.chooseAdd(modelData.key)
                        }
                    }
                }
            }
        }
    }

    AppTabBar {
        id: tabBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        tabs: vm.tabs
    }

    // Before the tabs' content in the keyboard's order, so Tab reaches it before an endless
    // list; drawn above that content.
    Fab {
        objectName: "recordGift"
        z: 1
        visible: vm.canRecordGiving
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        text: "Record gift"
        iconName: "add"
        onClicked: vm.recordGift()
    }

    StackLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: tabBar.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        currentIndex: tabBar.currentIndex

        ContributionsTab { context: page.context }

        Loader {
            active: tabBar.currentIndex === 1
            sourceComponent: PledgesTab { context: page.context }
        }

        Loader {
            active: tabBar.currentIndex === 2
            sourceComponent: InsightsTab { context: page.context }
        }
    }
}
