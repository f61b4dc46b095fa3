import QtQuick
import Solvendara

// The centred panel of an empty result: the icon in a soft circle, the title, an optional
// message and an optional action (its children, as a rule a FilledButton). It fades in
// while it grows from 96% when first shown.
Item {
    id: panel

    property string iconName: "info"
    property string title: ""
    property string message: ""
    default property alias action: actionSlot.data

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 96

    Column {
        id: column
        x: 32
        y: 48
        width: panel.width - 64
        opacity: 0
        scale: 0.96

        Rectangle {
            width: 88
            height: 88
            radius: 44
            anchors.horizontalCenter: parent.horizontalCenter
            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08)
            AppIcon {
                anchors.centerIn: parent
                name: panel.iconName
                size: 40
                color: Theme.primary
            }
        }
        Item { width: 1; height: 18 }
        Text {
            width: parent.width
            text: panel.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Theme.titleMedium
            color: Theme.onSurface
        }
        Item { width: 1; height: 6; visible: panel.message !== "" }
        Text {
            width: parent.width
            visible: panel.message !== ""
            text: panel.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
        }
        Item { width: 1; height: 18; visible: actionSlot.childrenRect.height > 0 }
        Item {
            id: actionSlot
            anchors.horizontalCenter: parent.horizontalCenter
            width: childrenRect.width
            height: childrenRect.height
        }

        ParallelAnimation {
            running: true
            NumberAnimation { target: column; property: "opacity"; to: 1; duration: 300; easing: Theme.easeOut }
            NumberAnimation { target: column; property: "scale"; to: 1; duration: 300; easing: Theme.easeOut }
        }
    }
}
