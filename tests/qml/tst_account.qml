import QtQuick
import QtQuick.Controls
import QtTest
import Solvendara

TestCase {
    id: testCase
    name: "AccountScreens"
    width: 1000
    height: 800
    visible: true
    when: windowShown

    Component { id: loginComponent; LoginScreen { width: 1000; height: 800 } }
    Component { id: registerComponent; RegisterChurchScreen { width: 1000; height: 800 } }
    Component { id: verifyComponent; VerifyEmailScreen { width: 1000; height: 800 } }
    Component { id: forgotComponent; ForgotPasswordScreen { width: 1000; height: 800 } }
    Component { id: profileComponent; ProfileScreen { width: 1000; height: 800 } }

    function init() {
        tryVerify(() => testKit.accountRestored())
    }

    function cleanup() {
        if (testKit.accountSignedIn()) {
            testKit.accountSignOut()
            tryVerify(() => !testKit.accountSignedIn())
        }
    }

    function test_signInShowsEveryOptionAndTheLastSignOutMessage() {
        testKit.accountSignOut("Your session has expired. Please sign in again.")
        wait(50)
        const page = createTemporaryObject(loginComponent, testCase, { context: testKit.contextFor("LoginScreen") })
        verify(page)
        compare(page.model.error, "Your session has expired. Please sign in again.")
        verify(findChild(page, "error-banner").visible)
        for (const name of ["user-name", "password", "forgot-password", "sign-in", "google", "explore-demo", "register"])
            verify(findChild(page, name).visible, name)
        compare(findChild(page, "user-name").label, "Email / user name")
        compare(findChild(page, "user-name").hint, "you@yourchurch.org")
    }

    function test_googleOnTheDesktopEndsInTheBanner() {
        const page = createTemporaryObject(loginComponent, testCase, { context: testKit.contextFor("LoginScreen") })
        page.model.google()
        tryCompare(page.model, "busy", false)
        compare(page.model.error, "Google sign-in is available in the phone app and on the web portal.")
    }

    function test_accountPagesLoad() {
        const register = createTemporaryObject(registerComponent, testCase, { context: testKit.contextFor("RegisterChurchScreen") })
        verify(register)
        compare(register.title, "Register your church")
        compare(register.model.country, "Kenya")
        register.model.submit()
        compare(register.model.churchNameError, "Enter your church's name")
        compare(register.model.passwordError, "Use 8+ characters with letters and numbers")

        const verifyPage = createTemporaryObject(verifyComponent, testCase, { context: testKit.contextFor("VerifyEmailScreen"), email: "ann@grace.test", devCode: "271828", fromRegistration: true })
        compare(verifyPage.title, "Almost there")
        compare(verifyPage.model.info, "Test mode (no mail server): your code is 271828")
        compare(findChild(verifyPage, "resend").text, "Send again in 60s")

        const forgot = createTemporaryObject(forgotComponent, testCase, { context: testKit.contextFor("ForgotPasswordScreen"), email: "ann@grace.test" })
        compare(forgot.model.email, "ann@grace.test")
        compare(findChild(forgot, "reset-action").label, "Send code")
        verify(!findChild(forgot, "reset-code").visible)
    }

    function test_profileInTheDemoAndOverAChurchFile() {
        testKit.accountSignInDemo()
        tryVerify(() => testKit.accountSignedIn())
        const demo = createTemporaryObject(profileComponent, testCase, { context: testKit.contextFor("ProfileScreen") })
        tryVerify(() => demo.model.signedIn)
        verify(demo.model.isDemo)
        verify(!demo.has("account"))
        testKit.accountSignOut()
        tryVerify(() => !demo.model.signedIn)

        testKit.accountSignInLocal()
        tryVerify(() => testKit.accountSignedIn(), 10000)
        const local = createTemporaryObject(profileComponent, testCase, { context: testKit.contextFor("ProfileScreen") })
        verify(local.model.isLocal)
        verify(local.has("core"))
        verify(findChild(local, "row-users").visible)
        verify(findChild(local, "row-change-password").visible)
        const popup = local.changeSheet
        popup.open()
        tryCompare(popup, "opened", true)
        popup.model.next = "short"
        popup.model.save()
        compare(popup.model.error, "Use at least 8 characters with letters and numbers.")
        popup.close()
    }

    function test_signOutAsksFirst() {
        testKit.accountSignInDemo()
        tryVerify(() => testKit.accountSignedIn())
        const page = createTemporaryObject(profileComponent, testCase, { context: testKit.contextFor("ProfileScreen") })
        tryVerify(() => page.model.signedIn)
        const dialog = findChild(page, "sign-out-dialog")
        verify(dialog)

        mouseClick(findChild(page, "sign-out"))
        tryCompare(dialog, "opened", true)
        compare(dialog.title, "Sign out?")
        compare(dialog.message, "You will leave the demo church.")
        const confirm = findChild(dialog, "sign-out-confirm")
        verify(confirm.width >= 110 && confirm.height >= 44)
        mouseClick(findChild(dialog, "sign-out-cancel"))
        tryCompare(dialog, "visible", false)
        verify(testKit.accountSignedIn(), "Cancel signs nobody out")

        mouseClick(findChild(page, "sign-out"))
        tryCompare(dialog, "opened", true)
        mouseClick(findChild(dialog, "sign-out-confirm"))
        tryVerify(() => !testKit.accountSignedIn())
    }

    function test_theThemeChoiceIsASegmentedButton() {
        testKit.accountSignInDemo()
        tryVerify(() => testKit.accountSignedIn())
        const page = createTemporaryObject(profileComponent, testCase, { context: testKit.contextFor("ProfileScreen") })
        tryVerify(() => page.model.signedIn)
        const choice = findChild(page, "theme-choice")
        compare(choice.segments.map(s => s.label), ["System", "Light", "Dark"])
        compare(choice.value, page.model.themeMode)
    }
}
