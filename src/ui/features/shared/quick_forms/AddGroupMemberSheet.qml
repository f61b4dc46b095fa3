import QtQuick
import Solvendara

// The add-to-group sheet (form: GroupMemberFormViewModel).
QuickFormSheet {
    id: sheet

    MemberChooserTile {
        objectName: "memberChooser"
        label: "Member"
        memberText: sheet.form.memberText
        errorText: sheet.form.errors.member || ""
        onTapped: sheet.form.pickMember()
    }
    DropdownField {
        objectName: "groupRole"
        label: "Role (default: member)"
        iconName: "badge"
        items: sheet.form.roleChoices
        value: sheet.form.roleKey
        onChanged: function(key) { sheet.form.chooseRole(key) }
    }
}
