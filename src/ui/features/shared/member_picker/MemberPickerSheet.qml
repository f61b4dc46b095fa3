import QtQuick
import QtQuick.Controls
import Solvendara

// Chooses one member of the register: a search box and the first 40 matches. A tapped row
// closes the sheet with that member; a dismissed sheet gives null.
BottomSheet {
    id: sheet

    property var request: null
    property var result: null
    // Made by pickMember, over the register the sheet chooses from.
    required property MemberPickerViewModel model
    readonly property MemberPickerViewModel vm: model

    // Not a full-height sheet: the toolkit's cap of nine sixteenths of the window holds.
    height: parent ? Math.round(parent.height * 9 / 16) : 480

    onOpened: searchBox.forceActiveFocus()

    // The keyboard's way through the rows: Down or Tab from the box to the first, the
    // arrows and Tab between them, Up or Shift+Tab from the first back to the box.
    function focusRow(row) {
        if (vm.state !== MemberPickerViewModel.Rows || row < 0 || row >= list.count)
            return false
        list.positionViewAtIndex(row, ListView.Contain)
        const item = list.itemAtIndex(row)
        if (!item)
            return false
        item.forceActiveFocus(Qt.TabFocusReason)
        return true
    }

    function choose(row) {
        const chosen = vm.choiceAt(row)
        if (chosen === null || chosen === undefined)
            return
        result = chosen
        close()
    }

    // A newer answer replaces the rows: a focused row goes with them, and the focus goes
    // back to the search box rather than nowhere (or onto another member).
    property bool rowsHadFocus: false
    Connections {
        target: vm.rows
        function onModelAboutToBeReset() { sheet.rowsHadFocus = list.activeFocus }
        function onModelReset() {
            if (sheet.rowsHadFocus)
                searchBox.forceActiveFocus()
            sheet.rowsHadFocus = false
        }
    }

    contentItem: Item {
        AppTextField {
            id: searchBox
            objectName: "pickerSearch"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            focus: true
            iconName: "search"
            placeholderText: "Search members"
            // The stores cut a search term there too (kMaxSearchLength).
            maximumLength: 100
            inputMethodHints: Qt.ImhNoPredictiveText
            onTextChanged: vm.text = text
            Keys.onDownPressed: function (event) { event.accepted = sheet.focusRow(0) }
            Keys.onTabPressed: function (event) { event.accepted = sheet.focusRow(0) }
        }

        ProgressLine {
            objectName: "pickerSearching"
            anchors.left: searchBox.left
            anchors.right: searchBox.right
            anchors.top: searchBox.bottom
            anchors.topMargin: 3
            running: vm.searching
            text: "Searching…"
        }

        Item {
            id: results
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: searchBox.bottom
            anchors.topMargin: 8
            anchors.bottom: parent.bottom

            ListSkeleton {
                objectName: "pickerSkeleton"
                anchors.fill: parent
                visible: vm.state === MemberPickerViewModel.Loading
                count: 6
            }
            ErrorState {
                objectName: "pickerError"
                anchors.fill: parent
                visible: vm.state === MemberPickerViewModel.Error
                message: vm.errorText
            }
            EmptyState {
                objectName: "pickerEmpty"
                anchors.fill: parent
                visible: vm.state === MemberPickerViewModel.Empty
                iconName: "person_search"
                title: vm.emptyTitle
            }
            ListView {
                id: list
                objectName: "pickerRows"
                anchors.fill: parent
                visible: vm.state === MemberPickerViewModel.Rows
                clip: true
                reuseItems: true
                model: vm.rows
                // No current row: a current row would take the focus whenever the rows are
                // replaced. The rows' keys move the focus themselves.
                currentIndex: -1
                keyNavigationEnabled: false
                boundsBehavior: Flickable.StopAtBounds
                delegate: ItemDelegate {
                    id: row
                    required property int rowIndex
                    required property string fullName
                    required property string title
                    required property string subtitle
                    width: ListView.view.width
                    height: 64
                    leftPadding: 16
                    rightPadding: 16
                    focusPolicy: Qt.TabFocus
                    Accessible.name: title
                    onClicked: sheet.choose(rowIndex)
                    Keys.onDownPressed: sheet.focusRow(rowIndex + 1)
                    Keys.onUpPressed: {
                        if (rowIndex === 0)
                            searchBox.forceActiveFocus(Qt.BacktabFocusReason)
                        else
                            sheet.focusRow(rowIndex - 1)
                    }
                    Keys.onTabPressed: function (event) { event.accepted = sheet.focusRow(rowIndex + 1) }
                    Keys.onBacktabPressed: {
                        if (rowIndex === 0)
                            searchBox.forceActiveFocus(Qt.BacktabFocusReason)
                        else
                            sheet.focusRow(rowIndex - 1)
                    }

                    FocusRing {
                        objectName: "focusRing"
                        control: row
                        anchors.margins: 3
                        shapeRadius: 9
                    }
                    contentItem: Item {
                        InitialsAvatar {
                            id: avatar
                            anchors.verticalCenter: parent.verticalCenter
                            name: row.fullName
                            size: 40
                        }
                        Column {
                            anchors.left: avatar.right
                            anchors.leftMargin: 16
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text {
                                width: parent.width
                                text: row.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: Theme.titleSmall
                                color: Theme.onSurface
                            }
                            Text {
                                width: parent.width
                                text: row.subtitle
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: Theme.bodyMedium
                                color: Theme.onSurfaceVariant
                            }
                        }
                    }
                }
            }
        }
    }
}
