import QtQuick
import Solvendara

// The new-pledge sheet (form: PledgeFormViewModel).
QuickFormSheet {
    id: sheet

    DropdownField {
        objectName: "pledgeCampaign"
        label: "Campaign"
        iconName: "flag"
        items: sheet.form.campaignChoices
        value: sheet.form.campaignKey
        errorText: sheet.form.errors.campaign || ""
        onChanged: function(key) { sheet.form.chooseCampaign(key) }
    }
    MemberChooserTile {
        objectName: "pledgeGiver"
        label: "Pledged by"
        memberText: sheet.form.giverText
        errorText: sheet.form.errors.giver || ""
        onTapped: sheet.form.pickGiver()
    }
    AmountField {
        objectName: "pledgeAmount"
        label: "Amount"
        text: sheet.form.amount
        errorText: sheet.form.errors.amount || ""
        onTextEdited: sheet.form.amount = text
    }
    DropdownField {
        objectName: "pledgeFrequency"
        label: "Paying (default: one-off)"
        iconName: "repeat"
        items: sheet.form.frequencyChoices
        value: sheet.form.frequencyKey
        onChanged: function(key) { sheet.form.chooseFrequency(key) }
    }
    DateField {
        objectName: "pledgeEnd"
        label: "Complete by (optional)"
        value: sheet.form.endDate
        onTapped: sheet.pickDate(sheet.form.endPickerDate, sheet.form.firstDate, sheet.form.lastDate, function(date) { sheet.form.setEndDate(date) })
    }
}
