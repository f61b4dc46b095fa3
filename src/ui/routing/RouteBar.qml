import QtQuick
import QtQuick.Controls
import Solvendara

// The app bar of a routed page: its title at the start and, over another page, a way back:
// a close button on full-screen forms (modal pages), else a back arrow.
Item {
    id: bar

    property string title
    property string pageKind: "plain"
    property bool canGoBack: false
    signal back

    implicitHeight: 64

    ToolButton {
        id: backButton
        objectName: "page-back"
        visible: bar.canGoBack
        Accessible.name: bar.pageKind === "modal" ? "Close" : "Back"
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        contentItem: AppIcon {
            name: bar.pageKind === "modal" ? "close" : "arrow_back"
            color: Theme.appBar.foreground
        }
        onClicked: bar.back()
    }

    Text {
        anchors.left: backButton.visible ? backButton.right : parent.left
        anchors.leftMargin: backButton.visible ? 4 : 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: Theme.appBar.titleFont
        color: Theme.appBar.foreground
    }
}
