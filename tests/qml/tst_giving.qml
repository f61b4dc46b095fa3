import QtQuick
import QtQuick.Controls
import QtTest
import Solvendara

TestCase {
    id: testCase
    name: "GivingScreens"
    width: 1000
    height: 800
    visible: true
    when: windowShown

    Component { id: givingComponent; GivingScreen { width: 1000; height: 800 } }
    Component { id: formComponent; ContributionFormScreen { width: 1000; height: 800 } }
    Component { id: detailComponent; ContributionDetailScreen { width: 1000; height: 800 } }

    function initTestCase() {
        testKit.openDemoChurch()
        tryVerify(() => testKit.demoChurchReady(), 5000)
    }

    function test_givingPageShowsEachTab() {
        const page = createTemporaryObject(givingComponent, testCase, { context: testKit.contextFor("GivingScreen"), route: { screen: "GivingScreen", arguments: {} } })
        verify(page)
        verify(findChild(page, "recordGift").visible)
        verify(findChild(page, "givingAddMenu").visible)
        const list = findChild(page, "contributionGroups")
        tryVerify(() => list.count > 0, 5000)
        page.currentTab = 1
        wait(100)
        page.currentTab = 2
        wait(100)
        page.currentTab = 0
        wait(50)
        verify(list.count > 0)
    }

    // A day's card holds no mask at rest; a highlighted first row, which reaches its
    // rounded corners, is clipped to them while the pointer is on it.
    function test_dayCardMasksOnlyWhileACornerRowIsHighlighted() {
        const page = createTemporaryObject(givingComponent, testCase, { context: testKit.contextFor("GivingScreen"), route: { screen: "GivingScreen", arguments: {} } })
        const list = findChild(page, "contributionGroups")
        // The rows come before the list has laid out their cards.
        tryVerify(() => findChild(list, "dayCard"), 5000)
        const card = findChild(list, "dayCard")
        const first = findChild(card, "dayCardRow")
        compare(card.clipContent, false)
        mouseMove(first, first.width / 2, first.height / 2)
        tryCompare(card, "clipContent", true)
        mouseMove(page, 2, page.height - 2)
        tryCompare(card, "clipContent", false)
        compare(card.cornerHighlights, 0)
    }

    function test_formOpensNewWithAMemberAndADraft() {
        const fresh = createTemporaryObject(formComponent, testCase, { context: testKit.contextFor("ContributionFormScreen"), route: { screen: "ContributionFormScreen", page: "modal", arguments: {} } })
        tryCompare(fresh.model, "state", ContributionFormViewModel.Form, 5000)
        compare(fresh.model.title, "Record a gift")

        const member = testKit.demoMember()
        const given = createTemporaryObject(formComponent, testCase, { context: testKit.contextFor("ContributionFormScreen"), route: { screen: "ContributionFormScreen", page: "modal", arguments: { member: member } } })
        tryVerify(() => given.model.memberChosen, 5000)

        const draft = testKit.demoGift("draft")
        verify(draft > 0)
        const edit = createTemporaryObject(formComponent, testCase, { context: testKit.contextFor("ContributionFormScreen"), route: { screen: "ContributionFormScreen", page: "modal", arguments: { id: String(draft) } } })
        tryCompare(edit.model, "state", ContributionFormViewModel.Form, 5000)
        verify(edit.model.title.startsWith("Edit draft "))
        compare(edit.model.saveLabel, "Save changes")
    }

    function test_detailOfADraftAPostedAndAVoidedGift() {
        for (const status of ["draft", "posted", "voided"]) {
            const id = testKit.demoGift(status)
            verify(id > 0, status)
            const page = createTemporaryObject(detailComponent, testCase, { context: testKit.contextFor("ContributionDetailScreen"), route: { screen: "ContributionDetailScreen", arguments: { id: String(id) } } })
            tryCompare(page.model, "state", ContributionDetailViewModel.Data, 5000)
            compare(findChild(page, "postContribution").visible, status === "draft", status)
        }
    }
}
