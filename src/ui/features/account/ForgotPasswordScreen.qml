import QtQuick
import QtQuick.Controls
import Solvendara

// Resets a forgotten password: a code by e-mail, then the code and a new password.
AuthFrame {
    id: page

    required property AccountContextHolder context

    property string email: ""
    readonly property ForgotPasswordViewModel model: vm

    ForgotPasswordViewModel {
        id: vm
        context: page.context
        email: page.email
    }

    title: "Reset your password"
    subtitle: vm.subtitle
    footer: vm.footer
    onBack: vm.back()

    AuthMessage {
        width: parent.width
        text: vm.error
    }
    AuthMessage {
        width: parent.width
        information: true
        text: vm.infoShown ? vm.info : ""
    }
    AccountField {
        objectName: "email"
        width: parent.width
        label: "Email"
        enabled: !vm.busy && !vm.sent
        inputHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        Component.onCompleted: text = vm.email
        field.onTextChanged: vm.email = text
    }
    AccountField {
        objectName: "reset-code"
        visible: vm.sent
        width: parent.width
        label: "Code"
        maximumLength: 6
        enabled: !vm.busy
        inputHints: Qt.ImhDigitsOnly
        field.onTextChanged: vm.code = text
    }
    AccountField {
        objectName: "new-password"
        visible: vm.sent
        width: parent.width
        label: "New password"
        secret: true
        enabled: !vm.busy
        inputHints: Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
        field.onTextChanged: vm.newPassword = text
    }
    BusyButton {
        objectName: "reset-action"
        width: parent.width
        label: vm.actionLabel
        busy: vm.busy
        onClicked: vm.run()
    }
}
