import QtQuick
import Solvendara

// Form sections with every field, with and without errors, and the save bar at rest and
// busy.
Rectangle {
    width: 1100
    height: 900
    color: Theme.background

    readonly property var methods: [{ label: "Cash", key: "CASH" }, { label: "M-Pesa", key: "MPESA" }, { label: "Bank transfer", key: "BANK" }, { label: "Cheque", key: "CHEQUE" }]
    readonly property var funds: [{ label: "Tithe", key: 1 }, { label: "Building fund", key: 2 }, { label: "Missions and outreach for the coastal region", key: 3 }]

    Column {
        x: 24
        y: 16
        width: 500

        FormSection {
            width: parent.width
            iconName: "person"
            title: "Giver"
            SegmentedButton {
                segments: [{ label: "Member", key: "member" }, { label: "Visitor", key: "visitor" }, { label: "Anonymous", key: "anonymous" }]
                value: "member"
            }
            AppTextField { label: "Visitor's name *"; errorText: "Enter the visitor's name" }
        }
        FormSection {
            width: parent.width
            iconName: "payments"
            title: "Funds"
            actionLabel: "Split"
            action: function() {}
            DropdownField { label: "Fund"; items: funds; value: 3; iconName: "category" }
            DropdownField { label: "Fund"; items: funds; errorText: "Choose a fund" }
            AppTextField { label: "Amount"; prefix: "KES "; text: "2,500" }
        }
        FormSection {
            width: parent.width
            iconName: "receipt_long"
            title: "Payment"
            ChoiceField { label: "Payment method"; items: methods; value: "MPESA" }
            ChoiceField { label: "Payment method"; items: methods; errorText: "Choose a payment method" }
        }
    }

    Column {
        x: 560
        y: 16
        width: 500

        FormSection {
            width: parent.width
            iconName: "event"
            title: "Dates"
            DateField { label: "Date of birth *" }
            DateField { label: "Joined on"; value: "2015-03-01" }
            DateField { label: "Date of birth *"; errorText: "Select the date of birth" }
            DropdownField { label: "Currency"; items: [{ label: "KES", key: "KES" }, { label: "USD", key: "USD" }] }
        }
        Text { text: "Save bars"; font: Theme.labelLarge; color: Theme.onSurface; bottomPadding: 8 }
        SaveBar { width: parent.width; label: "Save contribution"; press: function() {} }
        Item { width: 1; height: 12 }
        SaveBar { width: parent.width; label: "Save contribution"; busy: true; press: function() {} }
        Item { width: 1; height: 12 }
        SaveBar { width: parent.width; label: "Save (no action)" }
    }
}
