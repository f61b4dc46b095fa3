import QtQuick
import Solvendara

// A profile's collapsing bar expanded over its list, a large title bar part-collapsed, and a
// list refreshing.
Rectangle {
    width: 1200
    height: 720
    color: Theme.background

    Item {
        x: 16
        y: 16
        width: 380
        height: 688
        clip: true
        ListView {
            id: profile
            anchors.fill: parent
            model: 20
            delegate: Rectangle { width: profile.width; height: 56; color: Theme.surface; Text { x: 16; anchors.verticalCenter: parent.verticalCenter; text: "Row " + (index + 1); color: Theme.onSurface } }
        }
        CollapsingAppBar {
            width: parent.width
            flickable: profile
            expandedHeight: 290
            collapsedHeight: 56
            title: "Ann Wanjiru"
            color: AppColors.plum
            foreground: "white"
            showBack: true
            background: Component {
                BrandSurface {
                    HeaderOrnaments {}
                    InitialsAvatar { anchors.centerIn: parent; name: "Ann Wanjiru"; size: 88 }
                }
            }
            EditDeleteMenu { color: "white"; edit: function() {}; remove: function() {} }
        }
    }

    Item {
        x: 412
        y: 16
        width: 380
        height: 688
        clip: true
        ListView {
            id: group
            anchors.fill: parent
            model: 20
            delegate: Rectangle { width: group.width; height: 56; color: Theme.surface; Text { x: 16; anchors.verticalCenter: parent.verticalCenter; text: "Member " + (index + 1); color: Theme.onSurface } }
            Component.onCompleted: contentY = originY - topMargin + 48
        }
        CollapsingAppBar {
            width: parent.width
            flickable: group
            title: "Youth fellowship"
            color: Qt.rgba(AppColors.forLabel("Youth fellowship").r, AppColors.forLabel("Youth fellowship").g, AppColors.forLabel("Youth fellowship").b, 0.1)
            showBack: true
            IconButton { iconName: "person_add"; tooltip: "Add a member" }
        }
    }

    PullToRefresh {
        x: 808
        y: 16
        width: 376
        height: 688
        busy: true
        indicatorOffset: 0
        ListView {
            id: refreshing
            anchors.fill: parent
            model: 3
            delegate: Rectangle { width: refreshing.width; height: 56; color: Theme.surface; Text { x: 16; anchors.verticalCenter: parent.verticalCenter; text: "Gift " + (index + 1); color: Theme.onSurface } }
        }
    }
}
