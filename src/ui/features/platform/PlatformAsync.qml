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
        visible: root.tabModel.state === PlatformTabViewModel.Loading
    }

    ErrorState {
        objectName: "tab-error"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        visible: root.tabModel.state === PlatformTabViewModel.Error
        message: root.tabModel.errorText
        retry: () => root.tabModel.retry()
    }

    Item {
        id: holder
        anchors.fill: parent
        visible: root.tabModel.state === PlatformTabViewModel.Data || root.tabModel.state === PlatformTabViewModel.Empty
    }
}
