import QtQuick
import QtQuick.Controls
import Solvendara

// Members or contributions from a spreadsheet: the template, the chosen file's rows with
// their verdicts, a filter by verdict, and the import of the ready rows.
Rectangle {
    id: page

    required property DataContextHolder context
    property var route
    readonly property ImportScreenViewModel model: vm

    color: Theme.background

    ImportScreenViewModel {
        id: vm
        context: page.context
        kind: page.route && page.route.arguments && page.route.arguments.kind ? page.route.arguments.kind : "contributions"
    }

    AppFileDialog {
        id: fileDialog
        objectName: "importFileDialog"
        title: vm.title
        nameFilters: ["Excel workbook (*.xlsx)"]
        onAccepted: vm.checkFile(selectedFile)
        onFailed: Toaster.show(Dialogs.fileDialogFailedText, true)
    }

    RouteBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: vm.title
        pageKind: page.route && page.route.page ? page.route.page : "plain"
        canGoBack: page.StackView.index > 0
        onBack: Router.pop()
    }

    Flickable {
        id: flick
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: importBar.visible ? importBar.top : parent.bottom
        contentHeight: body.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: body
            x: 16
            y: 8
            width: Math.min(flick.width - 32, 840)
            spacing: 12

            AppCard {
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 14

                    Text {
                        width: parent.width
                        text: vm.helpText
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: Theme.bodyMedium
                        color: Theme.onSurface
                    }

                    Row {
                        width: parent.width
                        spacing: 12
                        OutlinedButton {
                            objectName: "templateButton"
                            width: (parent.width - parent.spacing) / 2
                            iconName: "download"
                            text: "Get template"
                            enabled: !vm.busy
                            onClicked: vm.shareTemplate()
                        }
                        TonalButton {
                            objectName: "chooseButton"
                            width: (parent.width - parent.spacing) / 2
                            iconName: "upload_file"
                            text: "Choose file"
                            enabled: !vm.busy
                            onClicked: fileDialog.ask()
                        }
                    }

                    Text {
                        objectName: "fileName"
                        visible: vm.fileName.length > 0
                        width: parent.width
                        text: vm.fileName
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font: Theme.titleSmall
                        color: Theme.onSurface
                    }
                }
            }

            Column {
                visible: vm.busy
                width: parent.width
                spacing: 6
                ProgressBar {
                    width: parent.width
                    indeterminate: true
                }
                Text {
                    objectName: "busyText"
                    width: parent.width
                    text: vm.busyText
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: Theme.bodyMedium
                    color: Theme.muted
                }
            }

            Text {
                objectName: "errorText"
                visible: vm.error.length > 0
                width: parent.width
                text: vm.error
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: Theme.bodyMedium
                color: Theme.error
            }

            Column {
                visible: vm.state === ImportScreenViewModel.Data
                width: parent.width
                spacing: 12

                Text {
                    objectName: "countsLine"
                    width: parent.width
                    text: vm.countsLine
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: Theme.titleSmall
                    color: Theme.onSurface
                }

                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: vm.chips
                        ChoiceChip {
                            required property var modelData
                            objectName: "chip-" + modelData.key
                            text: modelData.label
                            selected: modelData.selected
                            onClicked: vm.chooseFilter(modelData.filter)
                        }
                    }
                }

                AppCard {
                    visible: rowList.count > 0
                    width: parent.width
                    padding: 0
                    Column {
                        width: parent.width
                        Repeater {
                            id: rowList
                            model: vm.entries
                            Item {
                                id: entryRow
                                required property string label
                                required property string title
                                required property string subtitle
                                required property string badge
                                required property color color
                                required property int index
                                width: parent.width
                                height: Math.max(48, texts.implicitHeight + 12)

                                Rectangle {
                                    visible: index > 0
                                    width: parent.width
                                    height: 1
                                    color: Theme.outlineVariant
                                }
                                Text {
                                    id: rowLabel
                                    x: 14
                                    width: 56
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: entryRow.label
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font: Theme.labelMedium
                                    color: Theme.muted
                                }
                                Column {
                                    id: texts
                                    anchors.left: rowLabel.right
                                    anchors.leftMargin: 8
                                    anchors.right: pill.left
                                    anchors.rightMargin: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    Text {
                                        width: parent.width
                                        text: entryRow.title
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font: Theme.bodyMedium
                                        color: Theme.onSurface
                                    }
                                    Text {
                                        visible: entryRow.subtitle.length > 0
                                        width: parent.width
                                        text: entryRow.subtitle
                                        textFormat: Text.PlainText
                                        wrapMode: Text.WordWrap
                                        font: Theme.bodySmall
                                        color: Theme.muted
                                    }
                                }
                                StatusPill {
                                    id: pill
                                    anchors.right: parent.right
                                    anchors.rightMargin: 14
                                    anchors.verticalCenter: parent.verticalCenter
                                    label: entryRow.badge
                                    color: entryRow.color
                                }
                            }
                        }
                    }
                }

                Text {
                    objectName: "moreText"
                    visible: vm.moreText.length > 0
                    width: parent.width
                    text: vm.moreText
                    textFormat: Text.PlainText
                    font: Theme.bodySmall
                    color: Theme.muted
                }
            }
        }
    }

    Rectangle {
        id: importBar
        visible: vm.showImportBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: importButton.height + 24
        color: Theme.surface
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.outlineVariant
        }
        FilledButton {
            id: importButton
            objectName: "importButton"
            x: 16
            y: 12
            width: parent.width - 32
            iconName: "check_circle"
            text: vm.importLabel
            enabled: vm.canImport
            onClicked: vm.importReady()
        }
    }
}
