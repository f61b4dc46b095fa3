import QtQuick
import QtQuick.Controls
import Solvendara

// Any register the user may read, narrowed by dates and status, previewed, and saved or
// shared as an Excel or CSV file.
Rectangle {
    id: page

    required property ExportsContextHolder context
    property var route
    readonly property ExportsScreenViewModel model: vm

    color: Theme.background

    ExportsScreenViewModel { id: vm; context: page.context }

    DatePicker {
        id: picker
        property bool forFrom: true
        onPicked: date => forFrom ? vm.setFrom(date) : vm.setTo(date)
    }

    function pick(from) {
        picker.forFrom = from
        picker.openWith({ title: from ? vm.fromLabel : "to", first: new Date(1900, 0, 1), last: new Date(2100, 0, 1), initial: vm.pickerStart(from) })
    }

    RouteBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: "Export data"
        pageKind: page.route && page.route.page ? page.route.page : "plain"
        canGoBack: page.StackView.index > 0
        onBack: Router.pop()
    }

    Spinner {
        objectName: "kindsSpinner"
        visible: vm.state === ExportsScreenViewModel.Loading
        anchors.centerIn: parent
    }

    ErrorState {
        objectName: "kindsError"
        visible: vm.state === ExportsScreenViewModel.Error
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        message: vm.kindsError
        retry: function () { vm.retryKinds() }
    }

    EmptyState {
        objectName: "nothingToExport"
        visible: vm.state === ExportsScreenViewModel.Empty
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        iconName: "lock"
        title: "Nothing to export"
        message: "Your role cannot read any of the lists."
    }

    Flickable {
        id: flick
        visible: vm.state === ExportsScreenViewModel.Form
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: form.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: form
            x: 16
            y: 8
            width: Math.min(flick.width - 32, 960)
            spacing: 14

            Text {
                width: parent.width
                text: "Download any list as an Excel or CSV file for reporting."
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: Theme.bodyMedium
                color: Theme.onSurface
            }

            DropdownField {
                objectName: "kindField"
                width: parent.width
                label: "What to export"
                iconName: "table_chart"
                items: vm.kindItems
                value: vm.currentKind
                onChanged: key => vm.chooseKind(key)
            }

            Column {
                visible: vm.hasDates
                width: parent.width
                spacing: 10
                Row {
                    width: parent.width
                    spacing: 12
                    DateField {
                        objectName: "fromField"
                        width: (parent.width - parent.spacing) / 2
                        label: vm.fromLabel
                        value: vm.fromDate
                        onTapped: page.pick(true)
                    }
                    DateField {
                        objectName: "toField"
                        width: (parent.width - parent.spacing) / 2
                        label: "to"
                        value: vm.toDate
                        errorText: vm.toError
                        onTapped: page.pick(false)
                    }
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    ChoiceChip { objectName: "thisMonth"; text: "This month"; onClicked: vm.thisMonth() }
                    ChoiceChip { objectName: "thisYear"; text: "This year"; onClicked: vm.thisYear() }
                    ChoiceChip { objectName: "allDates"; text: "All dates"; onClicked: vm.allDates() }
                }
            }

            ChoiceField {
                objectName: "statusField"
                visible: vm.hasStatus
                width: parent.width
                label: "Status"
                items: vm.statusItems
                value: vm.status
                onSelected: key => vm.chooseStatus(key)
            }

            Column {
                objectName: "previewSkeleton"
                visible: vm.previewState === ExportsScreenViewModel.Loading
                width: parent.width
                spacing: 10
                Skeleton { width: parent.width * 0.5; height: 40 }
                Skeleton { height: 18 }
                Skeleton { height: 180 }
            }

            ErrorState {
                objectName: "previewError"
                visible: vm.previewState === ExportsScreenViewModel.Error
                width: parent.width
                message: vm.previewError
                retry: function () { vm.retryPreview() }
            }

            Column {
                objectName: "preview"
                visible: vm.previewState === ExportsScreenViewModel.Table
                width: parent.width
                spacing: 12

                Row {
                    spacing: 10
                    FilledButton {
                        objectName: "excelButton"
                        iconName: "grid_view"
                        text: "Excel"
                        enabled: vm.canDownload
                        onClicked: vm.download(ExportsScreenViewModel.Xlsx, false)
                    }
                    OutlinedButton {
                        objectName: "csvButton"
                        iconName: "description"
                        text: "CSV"
                        enabled: vm.canDownload
                        onClicked: vm.download(ExportsScreenViewModel.Csv, false)
                    }
                    IconButton {
                        objectName: "shareButton"
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "share"
                        tooltip: "Share Excel file"
                        enabled: vm.canDownload
                        onClicked: vm.download(ExportsScreenViewModel.Xlsx, true)
                    }
                }

                SectionHeader {
                    width: parent.width
                    title: vm.tableTitle
                    subtitle: vm.rowsSubtitle
                }

                EmptyState {
                    objectName: "noRows"
                    visible: !vm.tableHasRows
                    width: parent.width
                    iconName: "table_rows"
                    title: "Nothing matches these filters"
                }

                AppCard {
                    objectName: "table"
                    visible: vm.tableHasRows
                    width: parent.width
                    padding: 0

                    Flickable {
                        id: tableFlick
                        width: parent.width
                        height: table.height
                        contentWidth: Math.max(width, table.width)
                        flickableDirection: Flickable.HorizontalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true
                        ScrollBar.horizontal: ScrollBar {}

                        Column {
                            id: table
                            // Each column as wide as its title and its longest cell, so a
                            // member number or a name shows whole; a long note is cut.
                            readonly property var widths: vm.columns.map((c, i) => {
                                let widest = titleMetrics.advanceWidth(c.title)
                                for (const row of vm.previewRows)
                                    widest = Math.max(widest, cellMetrics.advanceWidth(row[i] || ""))
                                return Math.min(360, Math.max(96, Math.ceil(widest) + 28 + 2))
                            })
                            function widthOf(index) { return index < widths.length ? widths[index] : 150 }

                            FontMetrics {
                                id: titleMetrics
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.bodyMedium.pixelSize
                                font.weight: 700
                            }
                            FontMetrics {
                                id: cellMetrics
                                font: Theme.bodyMedium
                            }

                            Row {
                                Repeater {
                                    model: vm.columns
                                    Text {
                                        required property var modelData
                                        required property int index
                                        width: table.widthOf(index)
                                        height: 44
                                        leftPadding: 14
                                        rightPadding: 14
                                        verticalAlignment: Text.AlignVCenter
                                        horizontalAlignment: modelData.numeric ? Text.AlignRight : Text.AlignLeft
                                        text: modelData.title
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.bodyMedium.pixelSize
                                        font.weight: 700
                                        color: Theme.onSurface
                                    }
                                }
                            }
                            Repeater {
                                model: vm.previewRows
                                Item {
                                    id: tableRow
                                    required property var modelData
                                    width: cells.width
                                    height: 40
                                    Rectangle {
                                        width: parent.width
                                        height: 1
                                        color: Theme.outlineVariant
                                    }
                                    Row {
                                        id: cells
                                        Repeater {
                                            model: tableRow.modelData
                                            Text {
                                                required property var modelData
                                                required property int index
                                                width: table.widthOf(index)
                                                height: 40
                                                leftPadding: 14
                                                rightPadding: 14
                                                verticalAlignment: Text.AlignVCenter
                                                horizontalAlignment: vm.columns[index] && vm.columns[index].numeric ? Text.AlignRight : Text.AlignLeft
                                                text: modelData
                                                textFormat: Text.PlainText
                                                elide: Text.ElideRight
                                                font: Theme.bodyMedium
                                                color: Theme.onSurface
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
