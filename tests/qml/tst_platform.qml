import QtQuick
import QtQuick.Controls
import QtTest
import Solvendara

TestCase {
    id: testCase
    name: "PlatformConsole"
    width: 900
    height: 800
    visible: true
    when: windowShown

    Component { id: consoleComponent; PlatformScreen { width: 900; height: 800 } }

    function initTestCase() {
        testKit.scopeSignInOperator()
        tryVerify(() => testKit.scopeUserName() === "operator@solvendara.test", 5000)
    }

    function cleanupTestCase() {
        testKit.scopeSignOut()
        tryVerify(() => !testKit.scopeSignedIn())
    }

    function test_eachTabLoadsOnTheChurchServer() {
        const page = createTemporaryObject(consoleComponent, testCase, { context: testKit.contextFor("PlatformScreen") })
        verify(page)
        compare(page.model.subtitle, "Platform console · operator@solvendara.test")
        compare(findChild(page, "sign-out").tooltip, "Sign out")

        tryVerify(() => page.tab && page.tab.model.state === PlatformTabViewModel.Data, 5000)
        compare(page.tab.objectName, "overview-tab")
        compare(page.tab.columns, 4)
        compare(page.tab.model.tiles.map(t => t.label), ["Churches", "Users", "Members", "Giving"])
        compare(page.tab.model.tiles[0].line, "1 new this month")
        verify(findChild(page, "largest-churches").visible)
        compare(page.tab.model.topChurches[0].members, "1,520 members")

        page.model.currentTab = 1
        tryVerify(() => page.tab.objectName === "churches-tab" && page.tab.model.state === PlatformTabViewModel.Data, 5000)
        const churches = page.tab.model.churches
        compare(churches.count, 2)
        compare([churches.get(0).suspended, churches.get(1).suspended], [false, true])
        compare(churches.get(1).action, "Re-activate")
        verify(!findChild(page, "no-churches").visible)

        page.model.currentTab = 2
        tryVerify(() => page.tab.objectName === "settings-tab" && page.tab.model.state === PlatformTabViewModel.Data, 5000)
        const allow = findChild(page, "switch-allowSignup")
        verify(allow)
        verify(allow.checked)
        compare(page.tab.model.rows[0].title, "Churches can register themselves")
    }

    function test_aTurnedSwitchShowsTheStoredValue() {
        const page = createTemporaryObject(consoleComponent, testCase, { context: testKit.contextFor("PlatformScreen") })
        page.model.currentTab = 2
        tryVerify(() => page.tab && page.tab.objectName === "settings-tab" && page.tab.model.state === PlatformTabViewModel.Data, 5000)
        const codes = findChild(page, "switch-requireEmailVerification")
        verify(codes.checked)
        codes.toggle()
        codes.toggled()
        verify(codes.checked, "the stored value until the settings are read again")
        tryVerify(() => !page.tab.model.value("requireEmailVerification"), 5000)
        tryVerify(() => !findChild(page, "switch-requireEmailVerification").checked)
        // Back as it was for the other tests.
        page.tab.model.change("requireEmailVerification", true)
        tryVerify(() => page.tab.model.value("requireEmailVerification"), 5000)
    }
}
