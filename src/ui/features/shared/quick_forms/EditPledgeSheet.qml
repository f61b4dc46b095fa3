import QtQuick
import Solvendara

// The pledge-edit sheet (form: PledgeEditFormViewModel).
QuickFormSheet {
    id: sheet

    AppTextField {
        objectName: "pledgeCampaign"
        label: "Campaign"
        iconName: "flag"
        readOnly: true
        text: sheet.form.campaignName
    }
    AmountField {
        objectName: "pledgeAmount"
        label: "Amount pledged"
        text: sheet.form.amount
        errorText: sheet.form.errors.amount || ""
        onTextEdited: sheet.form.amount = text
    }
    DropdownField {
        objectName: "pledgeFrequency"
        label: "Paying"
        iconName: "repeat"
        items: sheet.form.frequencyChoices
        value: sheet.form.frequencyKey
        onChanged: function(key) { sheet.form.chooseFrequency(key) }
    }
    ChoiceField {
        objectName: "pledgeStatus"
        visible: sheet.form.statusChoices.length > 0
        label: "Status"
        items: sheet.form.statusChoices
        value: sheet.form.statusKey
        onSelected: function(key) { sheet.form.chooseStatus(key) }
    }
    DateField {
        objectName: "pledgeEnd"
        label: "Complete by (optional)"
        value: sheet.form.endDate
        onTapped: sheet.pickDate(sheet.form.endPickerDate, sheet.form.firstDate, sheet.form.lastDate, function(date) { sheet.form.setEndDate(date) })
    }
    AppTextField {
        objectName: "pledgeNotes"
        label: "Notes"
        text: sheet.form.notes
        onTextEdited: sheet.form.notes = text
    }
}
