import QtQuick
import QtQuick.Templates as T
import Solvendara

// The bottom navigation bar: the destinations side by side, labels always shown.
// `destinations`: maps with "label", "icon" and "selectedIcon".
T.Control {
    id: control

    property var destinations: []
    property int currentIndex: 0
    signal chosen(int index)

    implicitWidth: 360
    implicitHeight: Theme.navigationBar.height
    Component.onCompleted: Toaster.keepClear(control)

    background: Rectangle {
        color: Theme.navigationBar.color
    }

    contentItem: Row {
        Repeater {
            model: control.destinations
            delegate: NavigationDestination {
                required property var modelData
                required property int index
                width: control.availableWidth / Math.max(1, control.destinations.length)
                height: control.availableHeight
                label: modelData.label
                iconName: modelData.icon
                selectedIconName: modelData.selectedIcon
                selected: index === control.currentIndex
                onClicked: control.chosen(index)
            }
        }
    }
}
