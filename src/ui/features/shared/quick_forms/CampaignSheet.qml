import QtQuick
import Solvendara

// The campaign sheet, new or edit (form: CampaignFormViewModel).
QuickFormSheet {
    id: sheet

    AppTextField {
        objectName: "campaignName"
        label: "Name"
        text: sheet.form.name
        errorText: sheet.form.errors.name || ""
        onTextEdited: sheet.form.name = text
    }
    DropdownField {
        objectName: "campaignFund"
        label: "Fund gifts go to"
        iconName: "savings"
        items: sheet.form.fundChoices
        value: sheet.form.fundKey
        errorText: sheet.form.errors.fund || ""
        onChanged: function(key) { sheet.form.chooseFund(key) }
    }
    AmountField {
        objectName: "campaignGoal"
        label: "Goal"
        text: sheet.form.goal
        errorText: sheet.form.errors.goal || ""
        onTextEdited: sheet.form.goal = text
    }
    DateField {
        objectName: "campaignStart"
        label: "Starts"
        value: sheet.form.startDate
        onTapped: sheet.pickDate(sheet.form.startDate, sheet.form.firstDate, sheet.form.lastDate, function(date) { sheet.form.startDate = date })
    }
    DateField {
        objectName: "campaignEnd"
        label: "Ends (optional)"
        value: sheet.form.endDate
        errorText: sheet.form.endWarning
        onTapped: sheet.pickDate(sheet.form.endPickerDate, sheet.form.startDate, sheet.form.lastDate, function(date) { sheet.form.setEndDate(date) })
    }
}
