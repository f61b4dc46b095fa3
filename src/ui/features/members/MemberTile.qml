import QtQuick
import QtQuick.Templates as T
import Solvendara

// One row of the register: the avatar, the title-cased name, the number and phone, and at
// the end the visitor pill, a chevron or the status pill. A tap on the card, or Space or
// Enter while Tab has brought the focus here, calls `tap`.
T.AbstractButton {
    id: tile

    property var tap: null
    property int memberId: 0
    property string fullName: ""
    property string title: ""
    property string subtitle: ""
    property int trailing: MembersViewModel.Chevron
    property string pillText: ""
    property string pillColor: ""
    readonly property alias avatar: avatar

    implicitWidth: card.implicitWidth
    implicitHeight: card.implicitHeight
    padding: 0
    // Tab reaches it; the card takes the mouse itself.
    focusPolicy: Qt.TabFocus
    Accessible.name: title
    onClicked: if (typeof tile.tap === "function") tile.tap()

    FocusRing {
        objectName: "focusRing"
        control: tile
        shapeRadius: Theme.card.radius
    }

    contentItem: AppCard {
        id: card
        padding: 12
        leftPadding: 14
        rightPadding: 14
        tap: function () { tile.clicked() }

        Item {
            width: parent.width
            height: 46
            InitialsAvatar {
                id: avatar
                objectName: "member-avatar-" + tile.memberId
                anchors.verticalCenter: parent.verticalCenter
                name: tile.fullName
                size: 46
            }
            Column {
                anchors.left: avatar.right
                anchors.leftMargin: 14
                anchors.right: end.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    text: tile.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.titleMedium
                    color: Theme.onSurface
                }
                Text {
                    width: parent.width
                    text: tile.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.bodyMedium
                    color: Theme.muted
                }
            }
            Item {
                id: end
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: tile.trailing === MembersViewModel.Chevron ? chevron.width : pill.width
                height: 24
                AppIcon {
                    id: chevron
                    visible: tile.trailing === MembersViewModel.Chevron
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron_right"
                    size: 22
                    color: Theme.muted
                }
                StatusPill {
                    id: pill
                    visible: tile.trailing !== MembersViewModel.Chevron
                    anchors.verticalCenter: parent.verticalCenter
                    label: tile.pillText
                    color: tile.pillColor !== "" ? tile.pillColor : Theme.primary
                }
            }
        }
    }
}
