import QtQuick
import QtQuick.Templates as T
import Solvendara

// A single-choice segmented button without check marks. `segments` is a list of
// {label, key, icon} (icon optional; a key may be null, e.g. "All"); the segment whose key
// equals `value` is selected, and choosing one emits selected(key). Segments share the
// width equally.
Item {
    id: root

    property var segments: []
    property var value: null
    readonly property real radius: height / 2

    signal selected(var key)

    function same(a, b) {
        return (a === undefined || a === null) ? (b === undefined || b === null) : a === b
    }

    implicitHeight: 40
    // The widest segment's natural width, so each fits when the bar takes its implicit width.
    property real widest: 0
    implicitWidth: widest * Math.max(1, repeater.count)

    Row {
        anchors.fill: parent
        Repeater {
            id: repeater
            model: root.segments
            delegate: T.AbstractButton {
                id: segment

                required property var modelData
                required property int index
                readonly property bool isFirst: index === 0
                readonly property bool isLast: index === repeater.count - 1
                readonly property bool chosen: root.same(modelData.key, root.value)
                readonly property string iconName: modelData.icon !== undefined && modelData.icon !== null ? modelData.icon : ""

                width: root.width / Math.max(1, repeater.count)
                height: root.height
                implicitWidth: contentItem.implicitWidth + 32
                text: modelData.label
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.RadioButton
                Accessible.checked: chosen
                onClicked: root.selected(modelData.key)
                onImplicitWidthChanged: root.widest = Math.max(root.widest, implicitWidth)
                Component.onCompleted: root.widest = Math.max(root.widest, implicitWidth)

                contentItem: Item {
                    implicitWidth: row.implicitWidth
                    implicitHeight: row.implicitHeight
                    Row {
                        id: row
                        anchors.centerIn: parent
                        spacing: 8
                        AppIcon {
                            visible: segment.iconName !== ""
                            name: segment.iconName
                            size: 18
                            color: segment.chosen ? Theme.primary : Theme.onSurfaceVariant
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            text: segment.text
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            width: Math.min(implicitWidth, segment.width - 24 - (segment.iconName !== "" ? 26 : 0))
                            font: segment.chosen ? Theme.chip.selectedLabelFont : Theme.chip.labelFont
                            color: segment.chosen ? Theme.primary : Theme.onSurface
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }

                // The outer ends are rounded: the fill and the ink are drawn wider than the
                // segment with the bar's radius, and the segment clips the inner side.
                background: Item {
                    clip: true
                    Item {
                        id: wide
                        x: segment.isFirst ? 0 : -root.radius
                        width: parent.width + (segment.isFirst ? 0 : root.radius) + (segment.isLast ? 0 : root.radius)
                        height: parent.height
                        Rectangle {
                            anchors.fill: parent
                            radius: root.radius
                            color: segment.chosen ? Theme.chip.selectedColor : "transparent"
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: root.radius
                            color: Theme.onSurface
                            opacity: segment.pressed ? 0 : (segment.visualFocus ? 0.12 : (segment.hovered ? 0.06 : 0))
                        }
                        RoundedClip {
                            anchors.fill: parent
                            radius: root.radius
                            active: ink.showing
                            Ripple {
                                id: ink
                                anchors.fill: parent
                                pressed: segment.pressed
                                pressX: segment.pressX - wide.x
                                pressY: segment.pressY
                            }
                        }
                    }
                    Rectangle {
                        visible: !segment.isLast
                        anchors.right: parent.right
                        width: 1
                        height: parent.height
                        color: Theme.outlineVariant
                    }
                }
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.width: 1
        border.color: Theme.outlineVariant
    }
}
