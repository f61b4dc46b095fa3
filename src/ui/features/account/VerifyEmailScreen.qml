import QtQuick
import QtQuick.Controls
import Solvendara

// Confirms an e-mail address with the 6-digit code from the server, which signs the user in.
AuthFrame {
    id: page

    required property AccountContextHolder context

    property string email: ""
    property string password: ""
    property string devCode: ""
    property bool fromRegistration: false
    readonly property VerifyEmailViewModel model: vm

    VerifyEmailViewModel {
        id: vm
        context: page.context
        email: page.email
        password: page.password
        devCode: page.devCode
        fromRegistration: page.fromRegistration
    }

    // The page is no focus scope, and the stack focuses the page it shows: the code field
    // takes the focus once the page is in place, so the digits typed go there.
    StackView.onActivated: codeField.forceActiveFocus()
    Component.onCompleted: codeField.forceActiveFocus()

    title: vm.title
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
    TextField {
        id: codeField
        objectName: "code"
        width: parent.width
        horizontalAlignment: TextInput.AlignHCenter
        placeholderText: "••••••"
        inputMethodHints: Qt.ImhDigitsOnly
        enabled: !vm.busy
        focus: true
        font.family: Theme.fontFamily
        font.pixelSize: 28
        font.weight: Font.ExtraBold
        font.letterSpacing: 12
        text: vm.code
        // The view model keeps the digits; its change signal writes them back here.
        onTextEdited: vm.code = text
    }
    BusyButton {
        objectName: "confirm"
        width: parent.width
        label: "Confirm"
        busy: vm.busy
        onClicked: vm.confirm()
    }
    Button {
        objectName: "resend"
        width: parent.width
        flat: true
        enabled: vm.resendEnabled
        text: vm.resendLabel
        font.capitalization: Font.MixedCase
        onClicked: vm.resend()
    }
}
