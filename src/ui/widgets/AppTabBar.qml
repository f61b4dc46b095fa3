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
                // 1 on the selected tab. The colour follows this fraction by a plain binding:
                // with a Behavior on the colour, every step of the theme's blend restarts the
                // animation, and starting it steps the blend again inside the colour's binding.
                property real selection: tab.checked ? 1 : 0
                readonly property color from: Theme.tabBar.labelColor
                readonly property color to: Theme.tabBar.selectedLabelColor
                text: tab.text
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                font: tab.checked ? Theme.tabBar.selectedLabelFont : Theme.tabBar.labelFont
                color: Qt.rgba(from.r + (to.r - from.r) * selection, from.g + (to.g - from.g) * selection,
                               from.b + (to.b - from.b) * selection, from.a + (to.a - from.a) * selection)
                Behavior on selection { NumberAnimation { duration: 150 } }
            }

            background: Item {
                FocusRing { objectName: "focusRing"; control: tab; shapeRadius: Theme.tabBar.indicatorRadius }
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
