import QtQuick
import Solvendara

// One contribution at "/contribution/<id>": amount and status, giver, fund split and the
// bookkeeping details; a draft can be edited, deleted and posted.
Rectangle {
    id: page

    property var route
    required property GivingContextHolder context
    readonly property ContributionDetailViewModel model: vm
    readonly property alias postDialog: postDialog

    color: Theme.background

    ContributionDetailViewModel {
        id: vm
        context: page.context
        contributionId: page.route && page.route.arguments ? Number(page.route.arguments.id) : 0
        onPostRequested: postDialog.open()
    }

    RouteBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: "Contribution"
        pageKind: page.route && page.route.page ? page.route.page : "plain"
        canGoBack: true
        onBack: Router.pop()

        EditDeleteMenu {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            editLabel: "Edit draft"
            edit: vm.canEdit ? function () { vm.edit() } : null
            remove: vm.canDelete ? function () { vm.remove() } : null
        }
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: bar.bottom
        anchors.margins: 16
        visible: vm.state === ContributionDetailViewModel.Loading
        spacing: 12
        Skeleton { width: parent.width; height: 18 }
        Skeleton { width: parent.width; height: 18 }
    }

    ErrorState {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        visible: vm.state === ContributionDetailViewModel.Error
        message: vm.errorText
        retry: function () { vm.retry() }
    }

    Flickable {
        id: flick
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: bar.bottom
        anchors.bottom: postBar.visible ? postBar.top : parent.bottom
        visible: vm.state === ContributionDetailViewModel.Data
        contentWidth: width
        contentHeight: body.height + 32
        clip: true

        Column {
            id: body
            x: 16
            y: 8
            width: flick.width - 32
            spacing: 14

            Item {
                id: hero
                width: parent.width
                height: heroColumn.height + 40
                readonly property bool reversed: vm.hero.reversed === true
                readonly property color ink: reversed ? Theme.onSurfaceVariant : "white"

                BrandSurface {
                    anchors.fill: parent
                    radius: Theme.card.radius
                    visible: !hero.reversed
                }
                Rectangle {
                    anchors.fill: parent
                    radius: Theme.card.radius
                    visible: hero.reversed
                    color: Theme.surfaceContainerHigh
                }

                Column {
                    id: heroColumn
                    x: 20
                    y: 20
                    width: parent.width - 40
                    spacing: 10

                    Item {
                        width: parent.width
                        height: Math.max(methodRow.height, statusSlot.height)
                        Row {
                            id: methodRow
                            spacing: 8
                            anchors.verticalCenter: parent.verticalCenter
                            AppIcon {
                                name: vm.hero.icon || "phone"
                                size: 20
                                color: hero.reversed ? Theme.onSurfaceVariant : Qt.rgba(1, 1, 1, 0.8)
                            }
                            Text {
                                text: vm.hero.method || ""
                                textFormat: Text.PlainText
                                font: Theme.labelLarge
                                color: hero.reversed ? Theme.onSurfaceVariant : Qt.rgba(1, 1, 1, 0.8)
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                        // On the brand's gradient a status is white on a light veil, as
                        // "Posted" is; the tinted pill is for the plain card of a voided gift.
                        Item {
                            id: statusSlot
                            readonly property var look: Looks.contributionPill(vm.hero.statusKind || "")
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: hero.reversed ? pill.width : brandChip.width
                            height: hero.reversed ? pill.height : brandChip.height
                            Rectangle {
                                id: brandChip
                                objectName: "heroStatus"
                                visible: !hero.reversed
                                width: brandRow.width + 18
                                height: brandRow.height + 8
                                radius: height / 2
                                color: Qt.rgba(1, 1, 1, 0.18)
                                Row {
                                    id: brandRow
                                    anchors.centerIn: parent
                                    spacing: 4
                                    AppIcon {
                                        name: vm.hero.posted === true ? "check_circle" : statusSlot.look.icon
                                        size: 14
                                        color: vm.hero.posted === true ? AppColors.gold : "white"
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                    Text {
                                        text: vm.hero.posted === true ? "Posted" : statusSlot.look.label
                                        textFormat: Text.PlainText
                                        font: Theme.labelMedium
                                        color: "white"
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                }
                            }
                            StatusPill {
                                id: pill
                                visible: hero.reversed
                                contribution: vm.hero.statusKind || ""
                            }
                        }
                    }

                    Text {
                        id: amount
                        width: parent.width
                        text: vm.hero.amount || ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Theme.displaySmall.family
                        font.pixelSize: Theme.displaySmall.pixelSize
                        font.weight: Font.Bold
                        font.strikeout: hero.reversed
                        color: hero.reversed ? Theme.onSurface : "white"
                        opacity: 0
                        transform: Translate { id: rise }
                        Component.onCompleted: amountIn.start()
                        ParallelAnimation {
                            id: amountIn
                            NumberAnimation { target: amount; property: "opacity"; to: 1; duration: 350; easing.type: Easing.OutCubic }
                            NumberAnimation { target: rise; property: "y"; from: amount.height / 5; to: 0; duration: 350; easing.type: Easing.OutCubic }
                        }
                    }

                    Text {
                        width: parent.width
                        text: vm.hero.line || ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Theme.bodyMedium
                        color: hero.ink
                    }
                }
            }

            AppCard {
                width: parent.width
                tap: vm.giver.tappable ? function () { vm.openGiver() } : null
                Item {
                    width: parent.width
                    height: 46
                    InitialsAvatar {
                        id: avatar
                        name: vm.giver.name || ""
                        size: 46
                    }
                    Column {
                        anchors.left: avatar.right
                        anchors.leftMargin: 14
                        anchors.right: chevron.left
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            width: parent.width
                            text: vm.giver.title || ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Theme.titleSmall
                            color: Theme.onSurface
                        }
                        Text {
                            width: parent.width
                            text: vm.giver.subtitle || ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Theme.bodySmall
                            color: Theme.onSurfaceVariant
                        }
                    }
                    AppIcon {
                        id: chevron
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron_right"
                        visible: vm.giver.tappable === true
                        width: visible ? size : 0
                        color: Theme.onSurfaceVariant
                    }
                }
            }

            SectionHeader {
                width: parent.width
                title: "Fund allocation"
            }
            AppCard {
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 14
                    Repeater {
                        model: vm.lines
                        Column {
                            required property var modelData
                            width: parent.width
                            spacing: 6
                            Item {
                                width: parent.width
                                height: 22
                                Rectangle {
                                    id: swatch
                                    width: 10
                                    height: 10
                                    radius: 3
                                    color: modelData.color
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Text {
                                    anchors.left: swatch.right
                                    anchors.leftMargin: 10
                                    anchors.right: lineAmount.left
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: modelData.fund
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font: Theme.bodyMedium
                                    color: Theme.onSurface
                                }
                                Text {
                                    id: lineAmount
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: modelData.amount
                                    textFormat: Text.PlainText
                                    font.family: Theme.bodyMedium.family
                                    font.pixelSize: Theme.bodyMedium.pixelSize
                                    font.weight: Font.Bold
                                    color: Theme.onSurface
                                }
                            }
                            ProgressTrack {
                                width: parent.width
                                height: 6
                                color: modelData.color
                                value: modelData.share
                            }
                            Text {
                                visible: modelData.note !== ""
                                text: modelData.note
                                textFormat: Text.PlainText
                                font: Theme.bodySmall
                                color: Theme.onSurfaceVariant
                            }
                        }
                    }
                }
            }

            SectionHeader {
                width: parent.width
                title: "Details"
            }
            AppCard {
                width: parent.width
                Column {
                    width: parent.width
                    Repeater {
                        model: vm.details
                        InfoRow {
                            required property var modelData
                            width: parent.width
                            label: modelData.label
                            value: modelData.value
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: postBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: visible ? 80 : 0
        visible: vm.showPostBar
        color: Theme.surface
        Component.onCompleted: Toaster.keepClear(postBar)

        FilledButton {
            objectName: "postContribution"
            anchors.fill: parent
            anchors.margins: 16
            text: "Post contribution"
            iconName: "check"
            busy: vm.posting
            enabled: !vm.posting
            onClicked: vm.requestPost()
        }
    }

    AppDialog {
        id: postDialog
        title: "Post this contribution?"
        defaultButton: confirmPost
        message: "Posted contributions are final and count toward giving totals. Corrections then need a void or refund approval."
        actions: [
            TextButton {
                objectName: "cancelPost"
                text: "Cancel"
                onClicked: postDialog.close()
            },
            FilledButton {
                id: confirmPost
                objectName: "confirmPost"
                text: "Post"
                onClicked: {
                    postDialog.close()
                    vm.post()
                }
            }
        ]
    }
}
