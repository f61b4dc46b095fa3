import QtQuick
import Solvendara

// The group sheet, new or edit (form: GroupFormViewModel).
QuickFormSheet {
    id: sheet

    AppTextField {
        objectName: "groupName"
        label: "Name"
        text: sheet.form.name
        errorText: sheet.form.errors.name || ""
        onTextEdited: sheet.form.name = text
    }
    DropdownField {
        objectName: "groupType"
        label: "Type"
        iconName: "category"
        items: sheet.form.typeChoices
        value: sheet.form.typeKey
        errorText: sheet.form.errors.type || ""
        onChanged: function(key) { sheet.form.chooseType(key) }
    }
    AppTextField {
        objectName: "keptLeader"
        visible: sheet.form.keepLeader
        label: "Leader"
        iconName: "person"
        readOnly: true
        text: sheet.form.keptLeaderName
        rightPadding: 52
        IconButton {
            objectName: "changeLeader"
            anchors.right: parent.right
            anchors.rightMargin: 8
            y: 8
            iconName: "edit"
            tooltip: "Change leader"
            onClicked: sheet.form.changeLeader()
        }
    }
    MemberChooserTile {
        objectName: "leaderChooser"
        visible: !sheet.form.keepLeader
        label: "Leader (optional)"
        memberText: sheet.form.leaderText
        onTapped: sheet.form.pickLeader()
    }
    Row {
        id: meeting
        spacing: 10
        AppTextField {
            objectName: "meetingDay"
            width: (meeting.width - meeting.spacing) / 2
            label: "Meeting day"
            text: sheet.form.meetingDay
            onTextEdited: sheet.form.meetingDay = text
        }
        AppTextField {
            objectName: "meetingTime"
            width: (meeting.width - meeting.spacing) / 2
            label: "Time"
            text: sheet.form.meetingTime
            onTextEdited: sheet.form.meetingTime = text
        }
    }
    AppTextField {
        objectName: "meetingLocation"
        label: "Where"
        text: sheet.form.meetingLocation
        onTextEdited: sheet.form.meetingLocation = text
    }
}
