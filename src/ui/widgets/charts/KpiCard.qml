import QtQuick
import Solvendara

// One key figure: an icon tile with the change (a pill) or the tone (a dot), the title,
// the value and its caption.
//   kpi: {title, value, caption, changePercent, tone}; icon: an icon name (default
//   "insights"); color: the accent (default primary). Give it a width, or its parent does.
Item {
    id: root

    property var kpi: ({})
    property string icon
    property var color: undefined

    readonly property color accent: color !== undefined && color !== null ? color : Theme.primary
    readonly property var face: ChartGeometry.kpiFace(kpi || {})
    readonly property color toneColor: face.mutedTone ? Theme.onSurfaceVariant : face.toneColor
    readonly property bool hasCaption: !!kpi && kpi.caption !== undefined && kpi.caption !== null

    implicitWidth: 196
    implicitHeight: content.implicitHeight + 32

    Rectangle {
        anchors.fill: parent
        radius: Theme.card.radius
        color: Theme.card.color
        border.color: Theme.card.borderColor
        border.width: Theme.card.borderWidth
    }

    Column {
        id: content
        x: 16
        y: 16
        width: root.width - 32

        Item {
            width: parent.width
            height: 34

            Rectangle {
                width: 34
                height: 34
                radius: 11
                color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.13)
                AppIcon {
                    anchors.centerIn: parent
                    name: root.icon !== "" ? root.icon : "insights"
                    size: 18
                    color: root.accent
                }
            }

            Rectangle {
                objectName: "changePill"
                visible: root.face.showPill
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: pillRow.implicitWidth + 16
                height: pillRow.implicitHeight + 8
                radius: 99
                color: Qt.rgba(root.toneColor.r, root.toneColor.g, root.toneColor.b, 0.12)
                Row {
                    id: pillRow
                    anchors.centerIn: parent
                    spacing: 3
                    AppIcon {
                        objectName: "changeIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        name: root.face.rising ? "trending_up" : "trending_down"
                        size: 14
                        color: root.toneColor
                    }
                    Text {
                        objectName: "changeText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.face.changeText
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        font.weight: 700
                        color: root.toneColor
                    }
                }
            }

            Rectangle {
                objectName: "toneDot"
                visible: root.face.showDot
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: root.toneColor
            }
        }

        Item { width: 1; height: 14 }

        Text {
            width: parent.width
            text: (root.kpi && root.kpi.title ? String(root.kpi.title) : "").toUpperCase()
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamily
            font.pixelSize: Theme.labelSmall.pixelSize
            font.letterSpacing: 0.6
            font.weight: 600
            color: Theme.onSurfaceVariant
        }

        Item { width: 1; height: 4 }

        Text {
            objectName: "value"
            width: parent.width
            height: Theme.headlineSmall.pixelSize * 1.3
            text: root.kpi && root.kpi.value !== undefined && root.kpi.value !== null ? String(root.kpi.value) : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            font.family: Theme.fontFamily
            font.pixelSize: Theme.headlineSmall.pixelSize
            font.letterSpacing: Theme.headlineSmall.letterSpacing
            font.weight: 800
            color: Theme.onSurface
        }

        Item { width: 1; height: 4; visible: root.hasCaption }

        Text {
            visible: root.hasCaption
            width: parent.width
            text: root.hasCaption ? String(root.kpi.caption) : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
            font: Theme.bodySmall
            color: Theme.onSurfaceVariant
        }
    }
}
