import QtQuick
import QtQuick.Controls
import Solvendara

// The frame of the account pages: the brand gradient with its ornaments, a back arrow, the
// wordmark, and a sheet with the title, the subtitle, the page's content and the footer.
Item {
    id: root

    property string title: ""
    property string subtitle: ""
    property string footer: ""
    property bool canGoBack: true
    default property alias content: body.data
    signal back()

    BrandSurface {
        anchors.fill: parent
    }
    HeaderOrnaments {
        anchors.fill: parent
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: Math.min(480, scroller.width)
            x: (scroller.width - width) / 2
            y: scroller.contentHeight - implicitHeight

            Item {
                width: parent.width
                height: 56
                ToolButton {
                    objectName: "page-back"
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: root.canGoBack
                    onClicked: root.back()
                    contentItem: AppIcon {
                        name: "arrow_back"
                        color: "white"
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }

            Item {
                id: brand
                width: parent.width
                height: wordmark.height + 24
                opacity: 0
                AppWordmark {
                    id: wordmark
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 52
                    onDark: true
                }
                transform: Translate { id: brandShift }
                ParallelAnimation {
                    running: true
                    NumberAnimation { target: brand; property: "opacity"; to: 1; duration: 450; easing.type: Easing.OutCubic }
                    NumberAnimation { target: brandShift; property: "y"; from: -0.15 * brand.height; to: 0; duration: 450; easing.type: Easing.OutCubic }
                }
            }

            Rectangle {
                id: sheet
                objectName: "auth-sheet"
                width: parent.width
                height: sheetColumn.implicitHeight + 56
                radius: 32
                color: Theme.surface
                opacity: 0
                // Slides in from a fixed offset: bound to the height it would move each time
                // the sheet grows.
                transform: Translate { id: sheetShift }
                // Square bottom corners: the sheet runs into the window's edge.
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 32
                    color: parent.color
                }
                SequentialAnimation {
                    running: true
                    PauseAnimation { duration: 120 }
                    ParallelAnimation {
                        NumberAnimation { target: sheet; property: "opacity"; to: 1; duration: 420; easing.type: Easing.OutCubic }
                        NumberAnimation { target: sheetShift; property: "y"; from: 0.10 * sheet.height; to: 0; duration: 420; easing.type: Easing.OutCubic }
                    }
                }

                Column {
                    id: sheetColumn
                    x: 24
                    y: 28
                    width: parent.width - 48
                    spacing: 8

                    Text {
                        width: parent.width
                        text: root.title
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: Theme.headlineSmall
                        color: Theme.onSurface
                    }
                    Text {
                        width: parent.width
                        text: root.subtitle
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: Theme.bodyMedium
                        color: Theme.muted
                        bottomPadding: 12
                    }
                    Column {
                        id: body
                        width: parent.width
                        spacing: 12
                    }
                    Text {
                        objectName: "auth-footer"
                        width: parent.width
                        topPadding: 16
                        horizontalAlignment: Text.AlignHCenter
                        text: root.footer
                        textFormat: Text.PlainText
                        font: Theme.bodySmall
                        color: Theme.muted
                    }
                }
            }
        }
    }
}
