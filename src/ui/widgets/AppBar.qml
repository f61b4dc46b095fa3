import QtQuick
import Solvendara

// The top bar of a page: transparent with no elevation, the title at the start in the
// large title style, an optional back button (a close button on full-screen forms: set
// backIcon "close" and backTooltip "Close"), and the actions (its children) at the end.
Item {
    id: bar

    property string title: ""
    property color color: Theme.appBar.color
    property color foreground: Theme.appBar.foreground
    property bool showBack: false
    property string backTooltip: "Back"
    property string backIcon: "arrow_back"
    default property alias actions: actionRow.data

    signal back()

    implicitWidth: 360
    implicitHeight: 64

    Rectangle {
        anchors.fill: parent
        color: bar.color
    }

    IconButton {
        id: backButton
        objectName: "page-back"
        visible: bar.showBack
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        iconName: bar.backIcon
        color: bar.foreground
        tooltip: bar.backTooltip
        onClicked: bar.back()
    }

    Text {
        anchors.left: bar.showBack ? backButton.right : parent.left
        anchors.leftMargin: bar.showBack ? 8 : 16
        anchors.right: actionRow.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: Theme.appBar.titleFont
        color: bar.foreground
    }

    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }
}
