import QtQuick
import Solvendara

// A titled card of a form: the icon and the title (with an optional text button at the
// right: actionLabel calls `action`), then the fields (its children) stretched to the full
// width, 12 apart. The card keeps 16 free below it.
Item {
    id: section

    property string iconName: ""
    property string title: ""
    property string actionLabel: ""
    property var action: null
    default property alias fields: fieldColumn.data

    implicitWidth: 360
    implicitHeight: card.height + 16

    Rectangle {
        id: card
        width: parent.width
        height: body.implicitHeight + 16 + 4
        radius: Theme.card.radius
        color: Theme.card.color
        border.width: Theme.card.borderWidth
        border.color: Theme.card.borderColor

        Column {
            id: body
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 14

            Item {
                width: parent.width
                height: Math.max(heading.implicitHeight, actionButton.visible ? actionButton.implicitHeight : 0, 20)
                AppIcon {
                    id: icon
                    visible: section.iconName !== ""
                    name: section.iconName
                    size: 20
                    color: Theme.primary
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    id: heading
                    anchors.left: icon.visible ? icon.right : parent.left
                    anchors.leftMargin: icon.visible ? 8 : 0
                    anchors.right: actionButton.visible ? actionButton.left : parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: section.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.titleSmall.family
                    font.pixelSize: Theme.titleSmall.pixelSize
                    font.letterSpacing: Theme.titleSmall.letterSpacing
                    font.weight: Font.Bold
                    color: Theme.onSurface
                }
                TextButton {
                    id: actionButton
                    visible: section.actionLabel !== ""
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: section.actionLabel
                    onClicked: if (typeof section.action === "function") section.action()
                }
            }

            Column {
                id: fieldColumn
                width: parent.width
                spacing: 12
                bottomPadding: 12
                // Every field takes the full width.
                onChildrenChanged: {
                    for (let i = 0; i < children.length; ++i)
                        children[i].width = Qt.binding(function() { return fieldColumn.width })
                }
            }
        }
    }
}
