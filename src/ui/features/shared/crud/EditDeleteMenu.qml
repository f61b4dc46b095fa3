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
        showTooltip: !popup.visible
        onClicked: popup.opened ? popup.close() : popup.open()
    }

    AppMenu {
        id: popup
        objectName: "editDeleteMenu"
        x: menu.width - width
        y: menu.height - 4

        MenuEntry {
            objectName: "editEntry"
            visible: menu.canEdit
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
