import QtQuick
import Solvendara

// The look of a toast: the snack bar's dark box with a check in a circle (or, for an
// error, an error outline) and the message. ToastHost shows it.
Rectangle {
    id: bubble

    property string message: ""
    property bool error: false

    implicitWidth: 560
    implicitHeight: Math.max(48, row.implicitHeight + 28)
    radius: Theme.snackBar.radius
    color: Theme.snackBar.color

    Row {
        id: row
        x: 16
        width: parent.width - 32
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        AppIcon {
            id: icon
            objectName: "toastIcon"
            name: bubble.error ? "error_outline" : "check_circle"
            size: 20
            color: bubble.error ? AppColors.coral : AppColors.lilac
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "toastText"
            width: parent.width - icon.width - row.spacing
            text: bubble.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.snackBar.font
            color: Theme.snackBar.textColor
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
