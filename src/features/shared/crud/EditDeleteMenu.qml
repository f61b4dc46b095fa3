import QtQuick
import QtQuick.Templates as T
import Solvendara

// The three-dot menu of a record: "edit" (editLabel) when `edit` is given, "Delete" in the
// error colour when `remove` is given (both functions); with neither it shows nothing.
Item {
    id: menu

    property var edit: null
    property var remove: null
    property string editLabel: "Edit"
    property color color: Theme.onSurfaceVariant
    readonly property bool canEdit: typeof edit === "function"
    readonly property bool canRemove: typeof remove === "function"
    readonly property bool shown: canEdit || canRemove
    readonly property alias opened: popup.opened

    function open() { if (shown) popup.open() }

    visible: shown
    implicitWidth: shown ? button.implicitWidth + 16 : 0
    implicitHeight: shown ? button.implicitHeight + 16 : 0

    IconButton {
        id: button
        objectName: "menuButton"
        anchors.centerIn: parent
        iconName: "more_vert"
        color: menu.color
        tooltip: "Show menu"
        onClicked: popup.opened ? popup.close() : popup.open()
    }

    T.Popup {
        id: popup
        objectName: "editDeleteMenu"
        x: menu.width - width
        y: menu.height - 4
        padding: 0
        topPadding: 8
        bottomPadding: 8
        margins: 8
        implicitWidth: Math.max(180, entries.implicitWidth)
        implicitHeight: entries.implicitHeight + topPadding + bottomPadding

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
            id: entries
            MenuEntry {
                objectName: "editEntry"
                visible: menu.canEdit
                width: popup.width
                iconName: "edit"
                text: menu.editLabel
                onClicked: {
                    popup.close()
                    menu.edit()
                }
            }
            MenuEntry {
                objectName: "deleteEntry"
                visible: menu.canRemove
                width: popup.width
                iconName: "delete_outline"
                text: "Delete"
                tint: Theme.error
                onClicked: {
                    popup.close()
                    menu.remove()
                }
            }
        }
    }
}
