import QtQuick
import QtQuick.Controls
import Solvendara

// The sign-in screen of "/login": the brand over the gradient, and the sign-in sheet.
Rectangle {
    id: page

    required property AccountContextHolder context

    property var route
    readonly property LoginViewModel model: vm
    readonly property bool low: height < 700

    color: AppColors.deepPlum

    LoginViewModel { id: vm; context: page.context }

    BrandSurface {
        anchors.fill: parent
    }
    HeaderOrnaments {
        anchors.fill: parent
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // The fields stay where they are when the card grows above them (the error banner):
        // while the page is taller than the window the view follows them (else the column,
        // kept at the bottom, does).
        readonly property real fieldsAt: column.y + sheet.y + rows.y + userField.y
        property real fieldsWereAt: NaN
        onFieldsAtChanged: {
            const moved = fieldsAt - fieldsWereAt
            fieldsWereAt = fieldsAt
            if (!isNaN(moved) && contentHeight > height)
                contentY = Math.max(0, Math.min(contentHeight - height, contentY + moved))
        }
        Component.onCompleted: Qt.callLater(() => { scroller.fieldsWereAt = scroller.fieldsAt })

        Column {
            id: column
            width: Math.min(480, scroller.width)
            x: (scroller.width - width) / 2
            y: scroller.contentHeight - implicitHeight

            Item { width: 1; height: page.low ? 28 : 56 }

            Column {
                id: brand
                width: parent.width
                spacing: 10
                opacity: 0
                transform: Translate { id: brandShift }
                ParallelAnimation {
                    running: true
                    NumberAnimation { target: brand; property: "opacity"; to: 1; duration: 500; easing.type: Easing.OutCubic }
                    NumberAnimation { target: brandShift; property: "y"; from: -0.15 * brand.height; to: 0; duration: 500; easing.type: Easing.OutCubic }
                }
                AppWordmark {
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 64
                    onDark: true
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Every gift, every member, accounted for."
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    color: Qt.rgba(1, 1, 1, 0.82)
                }
            }

            Item { width: 1; height: page.low ? 24 : 40 }

            Rectangle {
                id: sheet
                objectName: "sign-in-sheet"
                width: parent.width
                height: rows.implicitHeight + 56
                radius: 32
                color: Theme.surface
                opacity: 0
                // Slides in from a fixed offset: a Translate bound to the height would
                // move the card each time it grows (a hint, an error).
                transform: Translate { id: sheetShift }
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 32
                    color: parent.color
                }
                SequentialAnimation {
                    running: true
                    PauseAnimation { duration: 150 }
                    ParallelAnimation {
                        NumberAnimation { target: sheet; property: "opacity"; to: 1; duration: 450; easing.type: Easing.OutCubic }
                        NumberAnimation { target: sheetShift; property: "y"; from: 0.12 * sheet.height; to: 0; duration: 450; easing.type: Easing.OutCubic }
                    }
                }

                Column {
                    id: rows
                    x: 24
                    y: 28
                    width: parent.width - 48
                    spacing: 12

                    Text {
                        width: parent.width
                        text: "Welcome back"
                        textFormat: Text.PlainText
                        font: Theme.headlineSmall
                        color: Theme.onSurface
                    }
                    Text {
                        width: parent.width
                        text: "Sign in to your church's workspace. After the first sign-in it also works without internet, and your changes sync in the background."
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: Theme.bodyMedium
                        color: Theme.muted
                    }

                    // The banner: a new text shakes it once; coming and going cross-fades.
                    Item {
                        id: banner
                        objectName: "error-banner"
                        property string shown: vm.error
                        width: parent.width
                        height: vm.error.length > 0 ? bannerBox.implicitHeight - 16 : 0
                        opacity: vm.error.length > 0 ? 1 : 0
                        visible: opacity > 0
                        Behavior on opacity { NumberAnimation { duration: 250 } }
                        AuthMessage {
                            id: bannerBox
                            width: parent.width
                            text: banner.shown
                            transform: Translate { id: shake }
                        }
                        onShownChanged: if (shown.length > 0) shaking.restart()
                        SequentialAnimation {
                            id: shaking
                            NumberAnimation { target: shake; property: "x"; to: -8; duration: 60 }
                            NumberAnimation { target: shake; property: "x"; to: 8; duration: 95 }
                            NumberAnimation { target: shake; property: "x"; to: -6; duration: 95 }
                            NumberAnimation { target: shake; property: "x"; to: 4; duration: 70 }
                            NumberAnimation { target: shake; property: "x"; to: 0; duration: 60 }
                        }
                    }

                    AccountField {
                        id: userField
                        objectName: "user-name"
                        width: parent.width
                        label: "Email / user name"
                        hint: "you@yourchurch.org"
                        error: vm.userNameError
                        enabled: vm.fieldsEnabled
                        inputHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        Component.onCompleted: text = vm.userName
                        field.onTextChanged: vm.userName = text
                        onAccepted: passwordField.field.forceActiveFocus()
                    }
                    AccountField {
                        id: passwordField
                        objectName: "password"
                        width: parent.width
                        label: "Password"
                        secret: true
                        revealed: !vm.obscure
                        showEye: true
                        eyeTooltip: vm.obscureTooltip
                        enabled: vm.fieldsEnabled
                        onEyeClicked: vm.obscure = !vm.obscure
                        field.onTextChanged: vm.password = text
                        onAccepted: page.signIn()
                    }
                    // The same room with or without the button, which comes with the
                    // server's options: the fields above do not move when it does.
                    Item {
                        width: parent.width
                        height: forgot.implicitHeight
                        Button {
                            id: forgot
                            objectName: "forgot-password"
                            anchors.right: parent.right
                            visible: vm.requireEmailVerification
                            flat: true
                            enabled: vm.fieldsEnabled
                            text: "Forgot password?"
                            font.capitalization: Font.MixedCase
                            onClicked: vm.openForgotPassword()
                        }
                    }
                    BusyButton {
                        objectName: "sign-in"
                        width: parent.width
                        label: "Sign in"
                        busy: vm.busy
                        enabled: vm.signInEnabled
                        onClicked: page.signIn()
                    }
                    Row {
                        width: parent.width
                        spacing: 12
                        Rectangle { width: (parent.width - orText.width - 24) / 2; height: 1; color: Theme.outlineVariant; anchors.verticalCenter: parent.verticalCenter }
                        Text { id: orText; text: "or"; textFormat: Text.PlainText; font: Theme.bodySmall; color: Theme.muted }
                        Rectangle { width: (parent.width - orText.width - 24) / 2; height: 1; color: Theme.outlineVariant; anchors.verticalCenter: parent.verticalCenter }
                    }
                    OutlinedButton {
                        objectName: "google"
                        visible: vm.showGoogle
                        width: parent.width
                        enabled: vm.signInEnabled
                        text: "Continue with Google"
                        onClicked: vm.google()
                        Text {
                            x: 20
                            anchors.verticalCenter: parent.verticalCenter
                            text: "G"
                            font.family: Theme.fontFamily
                            font.pixelSize: 18
                            font.bold: true
                            color: "#4285F4"
                        }
                    }
                    OutlinedButton {
                        objectName: "explore-demo"
                        width: parent.width
                        enabled: vm.signInEnabled
                        text: "Explore the demo church"
                        onClicked: vm.demo()
                        AppIcon {
                            x: 18
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !vm.demoBusy
                            name: "auto_awesome"
                            size: 20
                            color: "#D78521"
                        }
                        Spinner {
                            x: 20
                            anchors.verticalCenter: parent.verticalCenter
                            visible: vm.demoBusy
                            size: 16
                            stroke: 2
                            color: "#D78521"
                        }
                    }
                    Button {
                        objectName: "register"
                        visible: vm.allowSignup
                        width: parent.width
                        flat: true
                        enabled: vm.fieldsEnabled
                        text: "New to Solvendara? Register your church"
                        font.capitalization: Font.MixedCase
                        onClicked: vm.openRegister()
                    }
                }
            }
        }
    }

    function signIn() {
        page.forceActiveFocus()
        vm.signIn()
    }
}
