import QtQuick
import QtQuick.Controls
import Solvendara

// Stands in for a screen that is not built yet: its title, a way back, and on the sign-in
// route the way into the demo church.
Rectangle {
    id: page

    property var route: ({})
    readonly property string screen: route && route.screen ? route.screen : ""
    readonly property bool signIn: screen === "LoginScreen"

    // "MemberDetailScreen" -> "Member detail"
    function titleOf(name) {
        const words = name.replace(/Screen$/, "").replace(/([a-z])([A-Z])/g, "$1 $2").toLowerCase()
        return words.length > 0 ? words.charAt(0).toUpperCase() + words.slice(1) : ""
    }

    color: Theme.background

    RouteBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: page.signIn ? "Solvendara" : page.titleOf(page.screen)
        pageKind: page.route && page.route.page ? page.route.page : "plain"
        canGoBack: page.StackView.index > 0
        onBack: Router.pop()
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 16

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: page.signIn ? "Sign in comes with a later version." : "This screen comes with a later version."
            font: Theme.bodyLarge
            color: Theme.muted
        }

        Button {
            objectName: "explore-demo"
            visible: page.signIn
            width: parent.width
            highlighted: true
            text: "Explore the demo church"
            font.family: Theme.filledButton.font.family
            font.pixelSize: Theme.filledButton.font.pixelSize
            font.weight: Theme.filledButton.font.weight
            font.letterSpacing: Theme.filledButton.font.letterSpacing
            font.capitalization: Font.MixedCase
            onClicked: TavrilonAppState.signInDemo()
        }
    }
}
