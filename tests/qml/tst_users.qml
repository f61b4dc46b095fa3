import QtQuick
import QtQuick.Controls
import QtTest
import Solvendara

TestCase {
    id: testCase
    name: "UsersAndRoles"
    width: 900
    height: 900
    visible: true
    when: windowShown

    Component { id: usersComponent; UsersScreen { width: 900; height: 900 } }
    Component { id: hostComponent; SheetHost { anchors.fill: parent } }

    function cleanup() {
        testKit.scopeSignOut()
        tryVerify(() => !testKit.scopeSignedIn())
    }

    // A list model's rows as plain objects.
    function rowsOf(model) {
        const out = []
        for (let i = 0; i < model.count; ++i)
            out.push(model.get(i))
        return out
    }

    function signInDemo() {
        testKit.scopeSignInDemo(0)
        tryVerify(() => testKit.demoChurchReady(), 5000)
    }

    function test_theDemoChurchsListsAndTheSheet() {
        signInDemo()
        const host = createTemporaryObject(hostComponent, testCase)
        const page = createTemporaryObject(usersComponent, testCase, { context: testKit.contextFor("UsersScreen") })
        tryVerify(() => page.model.showAddButton, 5000)
        verify(!findChild(page, "administrators-only").visible)
        compare(page.model.users.count, 4)
        verify(findChild(page, "add-user").visible)

        page.model.addUser()
        tryVerify(() => host.shown.length === 1)
        const sheet = host.shown[0].sheet
        tryCompare(sheet, "opened", true)
        compare(findChild(sheet, "user-heading").text, "Add a user")
        compare(findChild(sheet, "user-email").placeholderText, "jane@demo.solvendara.app")
        verify(findChild(sheet, "user-must-change").visible)
        verify(findChild(sheet, "user-member").visible)
        sheet.model.save()
        compare(findChild(sheet, "role-error").text, "Choose at least one role")
        compare(findChild(sheet, "user-password").errorText, "At least 6 characters")
        verify(findChild(sheet, "role-error").visible)

        // Filled in, it saves, closes and the list shows the new account.
        sheet.model.email = "jane@demo.solvendara.app"
        sheet.model.password = "Psalm2345"
        sheet.model.toggleRole(sheet.model.roleRows.get(0).name)
        mouseClick(findChild(sheet, "user-save"))
        tryVerify(() => host.shown.length === 0, 5000)
        tryCompare(page.model.users, "count", 5)
        verify(rowsOf(page.model.users).some(u => u.userName === "jane@demo.solvendara.app"))
    }

    function test_theServerChurchsLeaverIsStruckThrough() {
        testKit.scopeSignInServerAdmin()
        tryVerify(() => testKit.scopeUserName() === "admin@grace.test", 5000)
        const page = createTemporaryObject(usersComponent, testCase, { context: testKit.contextFor("UsersScreen") })
        tryVerify(() => page.model.users.count > 0 && page.model.roles.count > 0, 5000)
        const treasurer = rowsOf(page.model.users).find(u => u.userName === "treasurer@grace.test")
        verify(treasurer)
        verify(treasurer.inactive)
        compare(treasurer.subtitle, "Treasurer · inactive · locked · Mary Achieng")
        verify(findChild(page, "add-user").visible)
    }

    function test_withoutTheRightOnlyTheLock() {
        testKit.scopeSignInWithoutRights()
        tryVerify(() => testKit.scopeUserName() === "usher@grace.test", 5000)
        const page = createTemporaryObject(usersComponent, testCase, { context: testKit.contextFor("UsersScreen") })
        verify(findChild(page, "administrators-only").visible)
        wait(50)
        verify(!findChild(page, "add-user").visible)
    }
}
