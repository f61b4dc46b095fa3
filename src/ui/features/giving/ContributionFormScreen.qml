import QtQuick
import QtQuick.Controls
import Solvendara

// Recording a gift ("/contribution/new", with "?member=<id>") or changing a draft
// ("/contribution/<id>/edit").
Rectangle {
    id: page

    property var route
    required property GivingContextHolder context
    readonly property ContributionFormViewModel model: vm
    readonly property var args: route && route.arguments ? route.arguments : ({})

    color: Theme.background

    ContributionFormViewModel { id: vm; context: page.context }
    Component.onCompleted: vm.open(args.id !== undefined ? Number(args.id) : 0, args.member !== undefined ? String(args.member) : "")

    RouteBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: vm.title
        pageKind: page.route && page.route.page ? page.route.page : "modal"
        canGoBack: true
        onBack: vm.close()
    }

    Spinner {
        anchors.centerIn: parent
        visible: vm.state === ContributionFormViewModel.Loading
    }

    ErrorState {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        visible: vm.state === ContributionFormViewModel.Error
        message: vm.errorText
        retry: function () { vm.retry() }
    }

    Flickable {
        id: flick
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: bar.bottom
        anchors.bottom: saveBar.top
        visible: vm.state === ContributionFormViewModel.Form
        contentWidth: width
        contentHeight: body.height + 24
        clip: true

        Column {
            id: body
            x: 16
            y: 8
            width: flick.width - 32
            spacing: 0

            AppCard {
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 4
                    Text {
                        text: "Total gift"
                        textFormat: Text.PlainText
                        font: Theme.labelLarge
                        color: Theme.onSurfaceVariant
                    }
                    Text {
                        id: totalText
                        property real shown: vm.total
                        Behavior on shown { NumberAnimation { duration: 350; easing.type: Easing.OutCubic } }
                        text: Fmt.money(shown, vm.currencyCode)
                        textFormat: Text.PlainText
                        font: Theme.headlineMedium
                        color: Theme.onSurface
                    }
                }
            }
            Item { width: 1; height: 16 }

            FormSection {
                width: parent.width
                iconName: "person"
                title: "Giver"

                SegmentedButton {
                    segments: vm.giverSegments
                    value: vm.giverKind
                    onSelected: key => vm.giverKind = key
                }

                Item {
                    width: parent.width
                    height: giverBody.height
                    clip: true
                    Behavior on height { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
                    Column {
                        id: giverBody
                        width: parent.width

                        MemberField {
                            objectName: "memberField"
                            visible: vm.giverKind === ContributionFormViewModel.Member
                            width: parent.width
                            label: "Member *"
                            chosen: vm.memberChosen
                            name: vm.memberName
                            shownText: vm.memberText
                            errorText: vm.memberError
                            onTapped: vm.chooseMember()
                        }

                        AppTextField {
                            objectName: "visitorName"
                            visible: vm.giverKind === ContributionFormViewModel.Visitor
                            width: parent.width
                            label: "Visitor's name *"
                            text: vm.visitorName
                            errorText: vm.giverKind === ContributionFormViewModel.Visitor ? vm.visitorError : ""
                            onTextEdited: vm.visitorName = text
                        }

                        Text {
                            visible: vm.giverKind === ContributionFormViewModel.Anonymous
                            width: parent.width
                            text: "The gift will be recorded without a name."
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            font: Theme.bodyMedium
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
            }

            FormSection {
                width: parent.width
                iconName: "savings"
                title: "Funds"
                actionLabel: "Split"
                action: function () { vm.addLine() }

                Repeater {
                    model: vm.lines
                    Column {
                        id: fundLine
                        required property int key
                        required property string amountText
                        width: parent.width
                        spacing: 8
                        opacity: 0
                        // From a fixed offset: bound to the height the line would move when
                        // its error lines come.
                        transform: Translate { id: slide }
                        Component.onCompleted: lineIn.start()
                        ParallelAnimation {
                            id: lineIn
                            NumberAnimation { target: fundLine; property: "opacity"; to: 1; duration: 220 }
                            NumberAnimation { target: slide; property: "y"; from: -fundLine.height / 10; to: 0; duration: 220 }
                        }

                        DropdownField {
                            width: parent.width
                            label: "Fund"
                            items: vm.fundItems
                            value: vm.revision >= 0 ? vm.lineFund(fundLine.key) : null
                            errorText: vm.revision >= 0 ? vm.lineFundError(fundLine.key) : ""
                            onChanged: key => vm.setLineFund(fundLine.key, key)
                        }
                        Item {
                            width: parent.width
                            height: amountField.height
                            AppTextField {
                                id: amountField
                                anchors.left: parent.left
                                anchors.right: removeButton.visible ? removeButton.left : parent.right
                                label: "Amount"
                                prefix: vm.currencyCode + " "
                                text: fundLine.amountText
                                errorText: vm.revision >= 0 ? vm.lineAmountError(fundLine.key) : ""
                                inputMethodHints: Qt.ImhFormattedNumbersOnly
                                validator: RegularExpressionValidator { regularExpression: /[0-9.,]*/ }
                                onTextEdited: vm.setLineAmount(fundLine.key, text)
                            }
                            IconButton {
                                id: removeButton
                                anchors.right: parent.right
                                anchors.verticalCenter: amountField.verticalCenter
                                visible: vm.canRemoveLines
                                iconName: "delete_outline"
                                tooltip: "Remove fund"
                                onClicked: vm.removeLine(fundLine.key)
                            }
                        }
                    }
                }
            }

            FormSection {
                width: parent.width
                iconName: "payments"
                title: "Payment"

                ChoiceField {
                    width: parent.width
                    label: "Payment method"
                    items: vm.methodItems
                    value: vm.methodKey
                    onSelected: key => vm.chooseMethod(key)
                }

                AppTextField {
                    objectName: "referenceField"
                    visible: vm.showReference
                    width: parent.width
                    label: vm.referenceLabel
                    placeholderText: vm.referenceHint
                    text: vm.referenceText
                    errorText: vm.referenceError
                    inputMethodHints: Qt.ImhPreferUppercase
                    onTextEdited: vm.referenceText = text
                }

                Item {
                    width: parent.width
                    height: dateField.height
                    DateField {
                        id: dateField
                        anchors.left: parent.left
                        anchors.right: currencyField.visible ? currencyField.left : parent.right
                        anchors.rightMargin: currencyField.visible ? 12 : 0
                        label: "Date"
                        value: vm.date
                        onTapped: datePicker.openWith({ title: "Date of giving", first: vm.firstDate, last: vm.lastDate, initial: vm.date })
                    }
                    DropdownField {
                        id: currencyField
                        anchors.right: parent.right
                        width: 120
                        visible: vm.showCurrency
                        label: "Currency"
                        items: vm.currencyItems
                        value: vm.currencyKey
                        onChanged: key => vm.chooseCurrency(key)
                    }
                }
            }

            AppCard {
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 8
                    Item {
                        width: parent.width
                        height: postSwitch.height
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Post immediately"
                            textFormat: Text.PlainText
                            font: Theme.titleSmall
                            color: Theme.onSurface
                        }
                        Switch {
                            id: postSwitch
                            Accessible.name: "Post immediately"
                            anchors.right: parent.right
                            checked: vm.post
                            onToggled: vm.post = checked
                        }
                    }
                    Row {
                        width: parent.width
                        spacing: 8
                        AppIcon {
                            name: vm.post ? "check_circle" : "sticky_note_2"
                            size: 18
                            color: vm.post ? AppColors.green : AppColors.blue
                        }
                        Text {
                            width: parent.width - 26
                            text: vm.postNote
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            font: Theme.bodySmall
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }

    SaveBar {
        id: saveBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: vm.state === ContributionFormViewModel.Form
        label: vm.saveLabel
        busy: vm.saving
        press: vm.saving ? null : function () { vm.save() }
    }

    DatePicker {
        id: datePicker
        onPicked: date => vm.pickDate(date)
    }
}
