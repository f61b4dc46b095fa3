import QtQuick
import QtQuick.Templates as T
import Solvendara

// The navigation rail of wide windows, in the bar's colours: the destinations in a column
// near the top (at -0.85 between -1 at the top and 1 at the bottom), labels always shown.
T.Control {
    id: control

    property var destinations: []
    property int currentIndex: 0
    // Where the group sits: -1 top, 0 centre, 1 bottom.
    property real groupAlignment: -0.85
    signal chosen(int index)

    implicitWidth: 80
    implicitHeight: column.implicitHeight

    background: Rectangle {
        color: Theme.navigationBar.color
    }

    contentItem: Item {
        Column {
            id: column
            width: parent.width
            y: Math.max(0, (parent.height - height) * (1 + control.groupAlignment) / 2)
            spacing: 12

            Repeater {
                model: control.destinations
                delegate: NavigationDestination {
                    required property var modelData
                    required property int index
                    width: column.width
                    label: modelData.label
                    iconName: modelData.icon
                    selectedIconName: modelData.selectedIcon
                    selected: index === control.currentIndex
                    onClicked: control.chosen(index)
                }
            }
        }
    }
}
