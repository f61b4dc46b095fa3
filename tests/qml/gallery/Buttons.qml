import QtQuick
import Solvendara

// Buttons, chips, segments, tabs, bars, tiles and text fields in their states.
Rectangle {
    id: page
    width: 1100
    height: 940
    color: Theme.background

    Column {
        x: 24
        y: 16
        width: 500
        spacing: 14

        AppBar {
            width: parent.width
            title: "Members"
            showBack: true
            IconButton { iconName: "search"; tooltip: "Search" }
            IconButton { iconName: "more_vert" }
        }
        Divider {}
        Row {
            spacing: 10
            FilledButton { text: "Save member" }
            FilledButton { text: "Record gift"; iconName: "add" }
            FilledButton { text: "Disabled"; enabled: false }
        }
        Row {
            spacing: 10
            TonalButton { text: "Try again"; iconName: "refresh" }
            TonalButton { text: "Disabled"; enabled: false }
        }
        Row {
            spacing: 10
            OutlinedButton { text: "Cancel" }
            OutlinedButton { text: "Disabled"; enabled: false }
            TextButton { text: "See all" }
            TextButton { text: "Disabled"; enabled: false }
        }
        Row {
            spacing: 10
            FilledButton { text: "Delete"; color: Theme.error; foreground: Theme.onError; implicitHeight: 44 }
            IconButton { iconName: "share"; tooltip: "Share" }
            IconButton { iconName: "edit"; color: Theme.primary }
            IconButton { iconName: "delete_outline"; enabled: false }
        }
        Row {
            spacing: 16
            Fab { text: "Record gift"; iconName: "add" }
            Fab { text: "Upload"; iconName: "upload" }
            Fab { iconName: "add" }
        }
        Flow {
            width: parent.width
            spacing: 8
            ChoiceChip { text: "All topics"; selected: true }
            ChoiceChip { text: "Faith" }
            ChoiceChip { text: "Giving" }
            ChoiceChip { text: "Family"; iconName: "groups" }
            ChoiceChip { text: "Disabled"; enabled: false }
        }
        SegmentedButton {
            width: parent.width
            segments: [{ label: "Member", key: "member" }, { label: "Visitor", key: "visitor" }, { label: "Anonymous", key: "anonymous" }]
            value: "visitor"
        }
        SegmentedButton {
            width: parent.width
            segments: [{ label: "Church document", key: false, icon: "church" }, { label: "Member's", key: true, icon: "person" }]
            value: false
        }
        AppTabBar {
            width: parent.width
            tabs: ["Contributions", "Pledges", "Insights"]
            currentIndex: 1
        }
    }

    Column {
        x: 560
        y: 16
        width: 500
        spacing: 14

        AppTextField { width: parent.width; label: "First name *" }
        AppTextField { width: parent.width; label: "Surname *"; text: "Wanjiru" }
        AppTextField { width: parent.width; label: "Visitor's name *"; errorText: "Enter the visitor's name" }
        AppTextField { width: parent.width; label: "Amount"; prefix: "KES "; text: "1,500" }
        AppTextField { width: parent.width; placeholderText: "Search title, preacher, scripture…"; iconName: "search" }
        AppTextField { width: parent.width; label: "Telephone"; iconName: "phone"; text: "+254 712 345 678"; enabled: false }
        AppTextField { id: focused; width: parent.width; label: "M-Pesa code *"; placeholderText: "e.g. SJK2AB3CD4" }
        Rectangle {
            width: parent.width
            height: tiles.height
            radius: Theme.card.radius
            color: Theme.card.color
            border.color: Theme.card.borderColor
            Column {
                id: tiles
                width: parent.width
                padding: 4
                ListTile { width: parent.width - 8; iconName: "download"; text: "Save a copy" }
                ListTile { width: parent.width - 8; iconName: "open_in_new"; text: "Open in another app"; subtitle: "With the program the system chooses" }
                Divider { width: parent.width - 8 }
                ListTile { width: parent.width - 8; iconName: "lock"; text: "Disabled"; enabled: false }
            }
        }
    }

    Component.onCompleted: focused.forceActiveFocus()
}
