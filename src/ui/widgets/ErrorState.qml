import QtQuick
import Solvendara

// The panel of a failed load: "We couldn't load this" with the message (describeError's
// text) and, only when `retry` (a function) is given, a "Try again" button that calls it.
EmptyState {
    id: errorState

    property var retry: null
    readonly property bool retryable: typeof retry === "function"

    iconName: "cloud_off"
    title: "We couldn't load this"

    Loader {
        active: errorState.retryable
        sourceComponent: TonalButton {
            objectName: "retryButton"
            text: "Try again"
            iconName: "refresh"
            width: Math.max(160, implicitWidth)
            height: Math.max(48, implicitHeight)
            onClicked: if (errorState.retryable) errorState.retry()
        }
    }
}
