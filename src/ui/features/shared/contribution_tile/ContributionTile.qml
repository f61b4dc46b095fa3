import QtQuick
import QtQuick.Templates as T
import Solvendara

// One contribution as a row: method icon, giver (or fund), amount and, unless posted, its
// status. `contribution` is a row of ContributionTile::toVariant; tapping opens its detail.
T.ItemDelegate {
    id: tile

    property var contribution: ({})
    // False in a member's own list: the fund leads and the date follows.
    property bool showGiver: true
    readonly property bool reversed: contribution.reversed === true

    implicitWidth: 320
    implicitHeight: Math.max(64, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 16
    rightPadding: 16
    topPadding: 10
    bottomPadding: 10
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    onClicked: if (contribution.location) Router.push(contribution.location)

    contentItem: Item {
        implicitHeight: Math.max(42, texts.implicitHeight, trailing.implicitHeight)

        IconBadge {
            id: badge
            size: 42
            iconName: tile.contribution.icon || "phone"
            color: tile.contribution.iconColor || Theme.primary
            anchors.verticalCenter: parent.verticalCenter
        }

        Column {
            id: texts
            anchors.left: badge.right
            anchors.leftMargin: 14
            anchors.right: trailing.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: parent.width
                text: (tile.showGiver ? tile.contribution.title : tile.contribution.ownTitle) || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.titleSmall
                color: Theme.onSurface
            }
            Text {
                width: parent.width
                text: (tile.showGiver ? tile.contribution.subtitle : tile.contribution.ownSubtitle) || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.bodySmall
                color: Theme.onSurfaceVariant
            }
        }

        Column {
            id: trailing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                anchors.right: parent.right
                text: tile.contribution.amount || ""
                textFormat: Text.PlainText
                font.family: Theme.titleSmall.family
                font.pixelSize: Theme.titleSmall.pixelSize
                font.weight: Font.Bold
                font.strikeout: tile.reversed
                color: tile.reversed ? Theme.onSurfaceVariant : Theme.onSurface
            }
            StatusPill {
                anchors.right: parent.right
                visible: tile.contribution.showPill === true
                contribution: tile.contribution.statusKind || ""
            }
        }
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            color: Theme.onSurface
            opacity: tile.pressed ? 0.1 : (tile.hovered ? 0.05 : 0)
        }
        // Inside the row: the rows of a day stand edge to edge in their card.
        FocusRing {
            objectName: "focusRing"
            control: tile
            anchors.margins: 3
            shapeRadius: 9
        }
    }
}
