import QtQuick
import QtQuick.Controls
import QtTest
import Solvendara
import SolvendaraTest

TestCase {
    id: testCase
    name: "ProfileScreen"
    width: 1000
    height: 800
    visible: true
    when: windowShown

    Component { id: scopeComponent; DataTestScope {} }
    Component { id: profileComponent; ProfileScreen { width: 1000; height: 800 } }

    function signedInScope(how) {
        const scope = createTemporaryObject(scopeComponent, testCase)
        tryVerify(() => scope.restored)
        how(scope)
        tryVerify(() => scope.signedIn, 10000)
        return scope
    }

    // The pages of a test, gone before their scopes as the window's pages go before the
    // application's scope.
    property var pages: []

    function profileOf(scope) {
        const page = createTemporaryObject(profileComponent, testCase, { context: scope.contextFor("ProfileScreen") })
        pages.push(page)
        return page
    }

    function cleanup() {
        for (const page of pages)
            page.destroy()
        pages = []
    }

    // One scope a test: a scope is the run's while it lives, so two must not overlap.
    function test_profileInTheDemo() {
        const scope = signedInScope(s => s.signInDemo())
        const demo = profileOf(scope)
        tryVerify(() => demo.model.signedIn)
        verify(demo.model.isDemo)
        verify(!demo.has(ProfileViewModel.AccountSection))
        verify(!findChild(demo, "core-card").active)
        scope.signOut()
        tryVerify(() => !demo.model.signedIn)
    }

    function test_profileOverAChurchFile() {
        const scope = signedInScope(s => s.signInLocal())
        tryVerify(() => scope.connected)
        const local = profileOf(scope)
        verify(local.has(ProfileViewModel.CoreSection))
        const core = findChild(local, "core-card")
        tryVerify(() => core.item !== null)
        verify(core.item.model.valid, "the card shows the church file's own connection")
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
        const scope = signedInScope(s => s.signInDemo())
        const page = profileOf(scope)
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
        verify(scope.signedIn, "Cancel signs nobody out")

        mouseClick(findChild(page, "sign-out"))
        tryCompare(dialog, "opened", true)
        mouseClick(findChild(dialog, "sign-out-confirm"))
        tryVerify(() => !scope.signedIn)
    }

    function test_theThemeChoiceIsASegmentedButton() {
        const scope = signedInScope(s => s.signInDemo())
        const page = profileOf(scope)
        tryVerify(() => page.model.signedIn)
        const choice = findChild(page, "theme-choice")
        compare(choice.segments.map(s => s.label), ["System", "Light", "Dark"])
        compare(choice.value, page.model.themeMode)
    }
}
