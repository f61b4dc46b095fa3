import QtQuick
import Solvendara

// Placeholder rows of a loading list (it does not scroll): an avatar circle, two lines and
// a short value per row.
Item {
    id: list

    property int count: 5
    // False while the list is out of sight: its rows rest instead of pulsing.
    property bool running: true
    property real leftPadding: 16
    property real rightPadding: 16
    property real topPadding: 8
    property real bottomPadding: 16

    implicitWidth: 360
    implicitHeight: rows.implicitHeight + topPadding + bottomPadding

    Column {
        id: rows
        x: list.leftPadding
        y: list.topPadding
        width: list.width - list.leftPadding - list.rightPadding
        spacing: 14
        Repeater {
            model: Math.max(0, list.count)
            delegate: Item {
                width: rows.width
                height: 46
                Skeleton {
                    id: circle
                    running: list.running
                    width: 46
                    height: 46
                    radius: 23
                }
                Column {
                    anchors.left: circle.right
                    anchors.leftMargin: 14
                    anchors.right: value.left
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Skeleton { width: Math.min(160, parent.width); height: 16; radius: 10; running: list.running }
                    Skeleton { width: Math.min(110, parent.width); height: 12; radius: 10; running: list.running }
                }
                Skeleton {
                    id: value
                    running: list.running
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 64
                    height: 14
                    radius: 10
                }
            }
        }
    }
}
