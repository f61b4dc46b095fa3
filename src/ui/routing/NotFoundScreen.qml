import QtQuick
import QtQuick.Controls
import Solvendara

// Shown for a location no route takes (or whose redirects never settle).
Rectangle {
    id: page

    property var route: ({})

    color: Theme.background

    RouteBar {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        canGoBack: page.StackView.index > 0
        onBack: Router.pop()
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 8

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: "Page not found"
            font: Theme.titleLarge
            color: Theme.onSurface
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: "This page does not exist."
            font: Theme.bodyMedium
            color: Theme.muted
        }

        Item { width: 1; height: 16 }

        Button {
            objectName: "go-home"
            width: parent.width
            highlighted: true
            text: "Go home"
            font.family: Theme.filledButton.font.family
            font.pixelSize: Theme.filledButton.font.pixelSize
            font.weight: Theme.filledButton.font.weight
            font.letterSpacing: Theme.filledButton.font.letterSpacing
            font.capitalization: Font.MixedCase
            onClicked: Router.go("/home")
        }
    }
}
