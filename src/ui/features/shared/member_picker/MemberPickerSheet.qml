import QtQuick
import QtQuick.Controls
import Solvendara

// Chooses one member of the register: a search box and the first 40 matches. A tapped row
// closes the sheet with that member; a dismissed sheet gives null.
BottomSheet {
    id: sheet

    property var request: null
    property var result: null
    readonly property MemberPickerViewModel model: vm

    // Not a full-height sheet: the toolkit's cap of nine sixteenths of the window holds.
    height: parent ? Math.round(parent.height * 9 / 16) : 480

    onOpened: searchBox.forceActiveFocus()

    function choose(row) {
        const chosen = vm.choiceAt(row)
        if (chosen === null || chosen === undefined)
            return
        result = chosen
        close()
    }

    MemberPickerViewModel { id: vm }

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
                    onClicked: sheet.choose(rowIndex)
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
