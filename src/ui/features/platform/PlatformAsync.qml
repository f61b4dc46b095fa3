import QtQuick
import Solvendara

// How a console tab shows its provider: a centred spinner until something has loaded, the
// failure with a retry, else the tab's content (its children).
Item {
    id: root

    required property PlatformTabViewModel tabModel
    default property alias content: holder.data

    Spinner {
        anchors.centerIn: parent
        visible: root.tabModel.loading
    }

    ErrorState {
        objectName: "tab-error"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        visible: !root.tabModel.loading && root.tabModel.error.length > 0
        message: root.tabModel.error
        retry: () => root.tabModel.retry()
    }

    Item {
        id: holder
        anchors.fill: parent
        visible: root.tabModel.ready
    }
}
