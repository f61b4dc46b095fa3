import QtQuick
import Solvendara

// The member profile's documents: nothing at all without the right to read documents.
Column {
    id: section

    // A MemberSummary, or a map with id, fullName and memberNumber.
    property var member: null
    required property ContentContextHolder context
    readonly property MemberDocumentsViewModel model: vm

    visible: vm.canRead
    spacing: 8

    MemberDocumentsViewModel {
        id: vm
        context: section.context
        member: section.member
    }

    SectionHeader {
        width: parent.width
        title: "Documents"
        subtitle: "Certificates, forms and letters"
        actionLabel: vm.canCreate ? "Upload" : ""
        action: vm.canCreate ? function() { vm.upload() } : null
    }

    Skeleton {
        visible: vm.canRead && vm.state === MemberDocumentsViewModel.Loading
        width: parent.width
        height: 64
        radius: 18
    }

    AppCard {
        visible: vm.state === MemberDocumentsViewModel.Error
        width: parent.width
        Text {
            width: parent.width
            text: vm.errorText
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: Theme.bodyMedium
            color: Theme.error
        }
    }

    AppCard {
        visible: vm.state === MemberDocumentsViewModel.Empty
        width: parent.width
        Row {
            width: parent.width
            spacing: 12
            AppIcon { name: "folder_open"; color: Theme.muted; anchors.verticalCenter: parent.verticalCenter }
            Text {
                width: parent.width - 36
                anchors.verticalCenter: parent.verticalCenter
                text: vm.emptyText
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: Theme.bodyMedium
                color: Theme.muted
            }
        }
    }

    AppCard {
        visible: vm.state === MemberDocumentsViewModel.List
        width: parent.width
        padding: 6
        Column {
            width: parent.width
            Repeater {
                model: vm.state === MemberDocumentsViewModel.List ? vm.rows : []
                delegate: Column {
                    id: entry
                    required property string title
                    required property string subtitle
                    required property string icon
                    required property bool church
                    required property int index
                    width: parent.width
                    DocumentTile {
                        title: entry.title
                        subtitle: entry.subtitle
                        iconName: entry.icon
                        church: entry.church
                        rowIndex: entry.index
                        model: vm
                    }
                }
            }
        }
    }
}
