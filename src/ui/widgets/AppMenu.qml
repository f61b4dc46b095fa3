import QtQuick
import QtQuick.Templates as T
import Solvendara

// A menu of MenuEntry items, placed by its caller under the button that opens it: as wide
// as its widest entry (at least `minimumWidth`), corner radius 16, a soft shadow. It takes
// the keyboard focus while open, so Escape closes it. The entries (a Repeater of them too)
// go inside; each fills the menu's width.
T.Popup {
    id: menu

    property real minimumWidth: 180
    default property alias entries: column.data

    // The widest entry that shows: the menu never cuts one off or lets it run past its edge.
    function widestEntry() {
        let widest = 0
        for (let i = 0; i < column.children.length; ++i) {
            const child = column.children[i]
            if (child.visible && child.implicitWidth > widest)
                widest = child.implicitWidth
        }
        return widest
    }

    padding: 0
    topPadding: 8
    bottomPadding: 8
    margins: 8
    focus: true
    implicitWidth: Math.max(minimumWidth, widestEntry())
    implicitHeight: column.implicitHeight + topPadding + bottomPadding

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 }
        NumberAnimation { property: "scale"; from: 0.9; to: 1; duration: 150; easing: Theme.easeOutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: 100 }
    }

    background: Item {
        SoftShadow {
            anchors.fill: box
            radius: box.radius
            offsetY: 4
            blur: 16
            color: Qt.rgba(0, 0, 0, 0.18)
        }
        Rectangle {
            id: box
            anchors.fill: parent
            radius: 16
            color: Theme.dialog.color
            border.width: 1
            border.color: Theme.outlineVariant
        }
    }

    contentItem: Column {
        id: column
        width: menu.availableWidth
    }
}
