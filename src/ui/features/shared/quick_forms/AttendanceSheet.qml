import QtQuick
import Solvendara

// The attendance sheet, new or edit (form: AttendanceFormViewModel).
QuickFormSheet {
    id: sheet

    component CountPair: Row {
        id: pair
        property var form: null
        property string firstKey: ""
        property string firstLabel: ""
        property string secondKey: ""
        property string secondLabel: ""
        spacing: 10
        CountField {
            objectName: pair.firstKey
            width: (pair.width - pair.spacing) / 2
            label: pair.firstLabel
            text: pair.form ? pair.form.counts[pair.firstKey] : ""
            onTextEdited: pair.form.setCount(pair.firstKey, text)
        }
        CountField {
            objectName: pair.secondKey
            width: (pair.width - pair.spacing) / 2
            label: pair.secondLabel
            text: pair.form ? pair.form.counts[pair.secondKey] : ""
            onTextEdited: pair.form.setCount(pair.secondKey, text)
        }
    }

    DropdownField {
        objectName: "serviceType"
        label: "Service"
        iconName: "event"
        items: sheet.form.serviceChoices
        value: sheet.form.serviceKey
        errorText: sheet.form.errors.service || ""
        onChanged: function(key) { sheet.form.chooseService(key) }
    }
    DateField {
        objectName: "serviceDate"
        label: "Date"
        value: sheet.form.date
        onTapped: sheet.pickDate(sheet.form.date, sheet.form.firstDate, sheet.form.lastDate, function(date) { sheet.form.date = date })
    }
    CountPair { form: sheet.form; firstKey: "men"; firstLabel: "Men"; secondKey: "women"; secondLabel: "Women" }
    CountPair { form: sheet.form; firstKey: "youth"; firstLabel: "Youth"; secondKey: "children"; secondLabel: "Children" }
    CountPair { form: sheet.form; firstKey: "visitors"; firstLabel: "Visitors"; secondKey: "newConverts"; secondLabel: "New converts" }
    Text {
        objectName: "attendanceTotal"
        text: sheet.form.totalText
        textFormat: Text.PlainText
        font: Theme.titleSmall
        color: Theme.onSurface
    }
    AppTextField {
        objectName: "serviceTheme"
        label: "Theme (optional)"
        text: sheet.form.theme
        onTextEdited: sheet.form.theme = text
    }
    AppTextField {
        objectName: "servicePreacher"
        label: "Preacher (optional)"
        text: sheet.form.preacher
        onTextEdited: sheet.form.preacher = text
    }
}
