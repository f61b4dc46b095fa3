import QtQuick
import QtQuick.Controls
import Solvendara

// Adds a member or changes one: personal, contact and church details in three sections,
// checked on the first save and live from then on; the save bar stays at the foot.
Rectangle {
    id: page

    property var route
    required property MembersContextHolder context
    readonly property MemberFormViewModel model: vm

    color: Theme.background

    MemberFormViewModel {
        id: vm
        context: page.context
        memberId: page.route && page.route.arguments && page.route.arguments.id !== undefined ? Number(page.route.arguments.id) : 0
    }

    function pick(key) {
        picker.field = key
        picker.openWith({ title: vm.pickerTitle(key), first: vm.firstDate, last: vm.today, initial: vm.pickerStartValue(key) })
    }

    DatePicker {
        id: picker
        property string field: ""
        onPicked: function (date) { vm.setDateParts(field, date.getFullYear(), date.getMonth() + 1, date.getDate()) }
    }

    AppBar {
        id: bar
        width: parent.width
        title: vm.title
        showBack: true
        backIcon: "close"
        backTooltip: "Close"
        onBack: Router.pop()
    }

    Item {
        anchors.top: bar.bottom
        anchors.bottom: saveBar.top
        anchors.left: parent.left
        anchors.right: parent.right

        ErrorState {
            objectName: "formError"
            anchors.fill: parent
            visible: vm.state === MemberFormViewModel.Error
            message: vm.errorText
            retry: function () { vm.retry() }
        }
        Spinner {
            objectName: "formSpinner"
            anchors.centerIn: parent
            visible: vm.state === MemberFormViewModel.Loading
        }

        Flickable {
            id: form
            objectName: "memberForm"
            anchors.fill: parent
            visible: vm.state === MemberFormViewModel.Form
            contentHeight: sections.height + 32
            clip: true

            Column {
                id: sections
                x: 16
                y: 16
                width: Math.min(parent.width - 32, 720)

                FormSection {
                    width: parent.width
                    iconName: "person"
                    title: "Personal details"

                    AppTextField {
                        id: firstName
                        objectName: "firstName"
                        label: "First name *"
                        inputMethodHints: Qt.ImhNoPredictiveText
                        text: vm.values.firstName
                        errorText: vm.errors.firstName
                        onTextChanged: vm.setValue("firstName", text)
                        onAccepted: middleName.forceActiveFocus()
                    }
                    AppTextField {
                        id: middleName
                        objectName: "middleName"
                        label: "Middle name"
                        text: vm.values.middleName
                        onTextChanged: vm.setValue("middleName", text)
                        onAccepted: lastName.forceActiveFocus()
                    }
                    AppTextField {
                        id: lastName
                        objectName: "lastName"
                        label: "Last name *"
                        text: vm.values.lastName
                        errorText: vm.errors.lastName
                        onTextChanged: vm.setValue("lastName", text)
                        onAccepted: idNumber.forceActiveFocus()
                    }
                    ChoiceField {
                        objectName: "gender"
                        label: "Gender *"
                        items: vm.options.gender
                        value: vm.chosen.gender
                        errorText: vm.errors.gender
                        onSelected: function (key) { vm.choose("gender", key) }
                    }
                    DateField {
                        objectName: "dateOfBirth"
                        label: "Date of birth *"
                        value: vm.dateOfBirthText !== "" ? vm.dateValue("dateOfBirth") : null
                        errorText: vm.errors.dateOfBirth
                        onTapped: page.pick("dateOfBirth")
                    }
                    DropdownField {
                        objectName: "maritalStatus"
                        label: "Marital status *"
                        items: vm.options.maritalStatus
                        value: vm.chosen.maritalStatus
                        errorText: vm.errors.maritalStatus
                        onChanged: function (key) { vm.choose("maritalStatus", key) }
                    }
                    AppTextField {
                        id: idNumber
                        objectName: "idNumber"
                        label: "ID / passport number"
                        iconName: "badge"
                        text: vm.values.idNumber
                        onTextChanged: vm.setValue("idNumber", text)
                        onAccepted: phone.forceActiveFocus()
                    }
                }

                FormSection {
                    width: parent.width
                    iconName: "contact_phone"
                    title: "Contact"

                    AppTextField {
                        id: phone
                        objectName: "phone"
                        label: "Phone"
                        placeholderText: "0722 123 456"
                        iconName: "phone"
                        inputMethodHints: Qt.ImhDialableCharactersOnly
                        text: vm.values.phone
                        errorText: vm.errors.phone
                        onTextChanged: vm.setValue("phone", text)
                        onAccepted: alternatePhone.forceActiveFocus()
                    }
                    AppTextField {
                        id: alternatePhone
                        objectName: "alternatePhone"
                        label: "Alternate phone"
                        iconName: "phone_iphone"
                        inputMethodHints: Qt.ImhDialableCharactersOnly
                        text: vm.values.alternatePhone
                        errorText: vm.errors.alternatePhone
                        onTextChanged: vm.setValue("alternatePhone", text)
                        onAccepted: email.forceActiveFocus()
                    }
                    AppTextField {
                        id: email
                        objectName: "email"
                        label: "Email"
                        iconName: "mail"
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                        text: vm.values.email
                        errorText: vm.errors.email
                        onTextChanged: vm.setValue("email", text)
                        onAccepted: residence.forceActiveFocus()
                    }
                    AppTextField {
                        id: residence
                        objectName: "residence"
                        label: "Residence / estate"
                        iconName: "location_on"
                        text: vm.values.residence
                        onTextChanged: vm.setValue("residence", text)
                        onAccepted: address.forceActiveFocus()
                    }
                    AppTextField {
                        id: address
                        objectName: "address"
                        label: "Postal address"
                        text: vm.values.address
                        onTextChanged: vm.setValue("address", text)
                        onAccepted: occupation.forceActiveFocus()
                    }
                    AppTextField {
                        id: occupation
                        objectName: "occupation"
                        label: "Occupation"
                        iconName: "work"
                        text: vm.values.occupation
                        onTextChanged: vm.setValue("occupation", text)
                    }
                }

                FormSection {
                    width: parent.width
                    iconName: "church"
                    title: "Church"

                    ChoiceField {
                        objectName: "membershipType"
                        label: "Membership type"
                        items: vm.options.membershipType
                        value: vm.chosen.membershipType
                        onSelected: function (key) { vm.choose("membershipType", key) }
                    }
                    ChoiceField {
                        objectName: "memberStatus"
                        visible: vm.showMemberStatus
                        label: "Membership status"
                        items: vm.options.memberStatus
                        value: vm.chosen.memberStatus
                        onSelected: function (key) { vm.choose("memberStatus", key) }
                    }
                    DropdownField {
                        objectName: "campus"
                        visible: vm.showCampus
                        label: "Campus"
                        items: vm.options.campus
                        value: vm.chosen.campus
                        onChanged: function (key) { vm.choose("campus", key) }
                    }
                    DateField {
                        objectName: "joinDate"
                        label: "Joined on"
                        value: vm.joinDateText !== "" ? (vm.dateValue("joinDate") || vm.today) : vm.today
                        onTapped: page.pick("joinDate")
                    }
                    Switch {
                        objectName: "baptised"
                        text: "Baptised"
                        checked: vm.baptised
                        onToggled: vm.baptised = checked
                    }
                    DateField {
                        objectName: "baptismDate"
                        visible: vm.baptised
                        label: "Baptism date"
                        value: vm.baptismDateText !== "" ? vm.dateValue("baptismDate") : null
                        onTapped: page.pick("baptismDate")
                    }
                }
            }
        }
    }

    SaveBar {
        id: saveBar
        objectName: "saveBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        label: vm.saveLabel
        busy: vm.saving
        press: function () { vm.save() }
    }
}
