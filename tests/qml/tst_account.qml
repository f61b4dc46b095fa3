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
}
