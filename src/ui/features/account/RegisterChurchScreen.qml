import QtQuick
import QtQuick.Controls
import Solvendara

// Registers a new church and its first user, who becomes its administrator.
AuthFrame {
    id: page

    required property AccountContextHolder context

    readonly property RegisterChurchViewModel model: vm

    RegisterChurchViewModel { id: vm; context: page.context }

    title: "Register your church"
    subtitle: "Your church gets its own groups, funds and settings, ready to use."
    footer: vm.footer
    onBack: vm.back()

    AuthMessage {
        width: parent.width
        text: vm.error
    }
    AccountField {
        objectName: "church-name"
        width: parent.width
        label: "Church name"
        hint: "e.g. Grace Community Church"
        error: vm.churchNameError
        enabled: !vm.busy
        field.onTextChanged: vm.churchName = text
    }
    AccountField {
        objectName: "your-name"
        width: parent.width
        label: "Your name"
        error: vm.nameError
        enabled: !vm.busy
        inputHints: Qt.ImhNoPredictiveText
        field.onTextChanged: vm.name = text
    }
    AccountField {
        objectName: "email"
        width: parent.width
        label: "Email"
        helper: "You sign in with it; you become the church's administrator."
        error: vm.emailError
        enabled: !vm.busy
        inputHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        field.onTextChanged: vm.email = text
    }
    AccountField {
        objectName: "phone"
        width: parent.width
        label: "Phone (optional)"
        enabled: !vm.busy
        inputHints: Qt.ImhDialableCharactersOnly
        field.onTextChanged: vm.phone = text
    }
    AccountField {
        objectName: "password"
        width: parent.width
        label: "Password"
        helper: "At least 8 characters, letters and numbers"
        error: vm.passwordError
        enabled: !vm.busy
        secret: true
        revealed: !vm.obscure
        showEye: true
        eyeTooltip: vm.obscure ? "Show password" : "Hide password"
        onEyeClicked: vm.obscure = !vm.obscure
        field.onTextChanged: vm.password = text
    }
    AccountField {
        objectName: "country"
        width: parent.width
        label: "Country"
        enabled: !vm.busy
        Component.onCompleted: text = vm.country
        field.onTextChanged: vm.country = text
    }
    BusyButton {
        objectName: "create-church"
        width: parent.width
        label: "Create my church"
        busy: vm.busy
        onClicked: {
            page.forceActiveFocus()
            vm.submit()
        }
    }
    Button {
        objectName: "already-registered"
        width: parent.width
        flat: true
        enabled: !vm.busy
        text: "Already registered? Sign in"
        font.capitalization: Font.MixedCase
        onClicked: vm.back()
    }
}
