import QtQuick
import QtQuick.Templates as T
import Solvendara

// Equal tabs in a rounded box; the selected tab is a primary-filled box that slides to it.
// `tabs` is the list of labels; currentIndex is the TabBar's (bind a StackLayout or
// SwipeView to it).
T.TabBar {
    id: control

    property var tabs: []

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: 48
    padding: 4
    spacing: 4

    background: Rectangle {
        radius: Theme.tabBar.indicatorRadius + control.padding
        color: Theme.surfaceContainer
    }

    contentItem: ListView {
        model: control.contentModel
        currentIndex: control.currentIndex
        spacing: control.spacing
        orientation: ListView.Horizontal
        interactive: false
        boundsBehavior: Flickable.StopAtBounds
        highlightMoveDuration: 250
        highlightResizeDuration: 250
        highlightFollowsCurrentItem: true
        highlight: Rectangle {
            radius: Theme.tabBar.indicatorRadius
            color: Theme.tabBar.indicatorColor
        }
    }

    Repeater {
        model: control.tabs
        delegate: T.TabButton {
            id: tab
            required property var modelData
            text: modelData
            implicitHeight: control.availableHeight
            implicitWidth: label.implicitWidth + 32
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus

            contentItem: Text {
                id: label
                text: tab.text
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                font: tab.checked ? Theme.tabBar.selectedLabelFont : Theme.tabBar.labelFont
                color: tab.checked ? Theme.tabBar.selectedLabelColor : Theme.tabBar.labelColor
                Behavior on color { ColorAnimation { duration: 150 } }
            }

            background: Item {
                Rectangle {
                    anchors.fill: parent
                    radius: Theme.tabBar.indicatorRadius
                    color: Theme.onSurface
                    opacity: !tab.checked && (tab.hovered || tab.visualFocus) ? 0.06 : 0
                }
                RoundedClip {
                    anchors.fill: parent
                    radius: Theme.tabBar.indicatorRadius
                    active: ink.showing
                    Ripple {
                        id: ink
                        anchors.fill: parent
                        pressed: tab.pressed
                        pressX: tab.pressX
                        pressY: tab.pressY
                    }
                }
            }
        }
    }
}
