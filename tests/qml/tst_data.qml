import QtQuick
import QtQuick.Controls
import QtTest
import Solvendara
import SolvendaraTest

TestCase {
    id: testCase
    name: "DataScreen"
    width: 900
    height: 1200
    visible: true
    when: windowShown

    Component { id: scopeComponent; DataTestScope {} }
    Component { id: dataComponent; DataScreen { width: 900; height: 1200 } }
    Component { id: coreComponent; CoreCard { width: 600 } }
    Component { id: sheetComponent; ResumeSyncSheet {} }

    function signedInScope(how) {
        const scope = createTemporaryObject(scopeComponent, testCase)
        tryVerify(() => scope.restored)
        how(scope)
        tryVerify(() => scope.signedIn, 10000)
        return scope
    }

    function test_theDemoShowsTheImportCardAndItsText() {
        const scope = signedInScope(s => s.signInDemo())
        const page = createTemporaryObject(dataComponent, testCase, { context: scope.contextFor("DataScreen") })
        verify(!page.model.hasLocalDatabase)
        verify(findChild(page, "data-notice").visible)
        compare(page.model.notice, "The demo church lives in memory only; sign in on this phone (offline) to keep data and sync it.")
        verify(!findChild(page, "local-cards").active)
    }

    // Laid out as the next frame will draw it: no positioner above it still to place its
    // children (a report just shown is placed at the next polish, until then a click lands
    // where the tile will no longer be).
    function laidOut(item) {
        for (let p = item; p; p = p.parent) {
            if (isPolishScheduled(p))
                return false
        }
        return true
    }

    function test_theLocalScreenRunsARecon() {
        const scope = signedInScope(s => s.signInLocal())
        tryVerify(() => scope.connected)
        const page = createTemporaryObject(dataComponent, testCase, { context: scope.contextFor("DataScreen") })
        verify(page.model.hasLocalDatabase)
        verify(!findChild(page, "data-notice").visible)
        verify(findChild(page, "import-members").enabled)
        verify(!findChild(page, "import-contributions").enabled)
        const cards = findChild(page, "local-cards")
        tryVerify(() => cards.item !== null)
        tryVerify(() => findChild(cards.item, "counts").visible, 5000)
        verify(findChild(cards.item, "export-database").enabled)

        const recon = findChild(cards.item, "run-recon")
        verify(recon.visible)
        mouseClick(recon)
        tryVerify(() => findChild(cards.item, "sync-report").visible, 10000)
        verify(findChild(cards.item, "report-banner").visible)
        // The run is over only when its buttons come back; a click before that can land on a
        // tile the finished report replaces.
        tryVerify(() => recon.enabled, 10000)
        const tile = findChild(cards.item, "section-row")
        tryVerify(() => laidOut(tile), 5000)
        mouseClick(tile)
        tryVerify(() => tile.parent.expanded, 5000)
        verify(findChild(tile.parent, "section-lines").visible)
    }

    function test_theConnectionCardValidAndPaused() {
        const scope = signedInScope(s => s.signInLocal())
        tryVerify(() => scope.connected)
        const card = createTemporaryObject(coreComponent, testCase, { context: scope.contextFor("ProfileScreen").coreCard })
        verify(card.model.valid)
        verify(findChild(card, "core-sync-now").visible)
        verify(!findChild(card, "core-resume").visible)
        compare(findChild(card, "core-auto-sync").checked, false)

        scope.endConnection()
        tryVerify(() => !card.model.valid)
        verify(findChild(card, "core-resume").visible)
        compare(card.model.statusText, "Sync paused - enter your password to resume")
    }

    function test_theServerModeText() {
        const scope = signedInScope(s => s.signInServer())
        const page = createTemporaryObject(dataComponent, testCase, { context: scope.contextFor("DataScreen") })
        verify(page.model.notice.startsWith("You're signed in to the church's server"))
    }

    function test_theResumeSheetKeepsAWrongPassword() {
        const scope = signedInScope(s => s.signInLocal())
        tryVerify(() => scope.connected)
        scope.endConnection()
        tryVerify(() => !scope.connected)
        const sheet = createTemporaryObject(sheetComponent, testCase, { model: scope.resumeSheetModel() })
        sheet.open()
        tryCompare(sheet, "opened", true)
        const field = findChild(sheet.contentItem, "resume-password")
        tryVerify(() => field.activeFocus)
        compare(sheet.model.message, "Your sync session with the church server has ended. Enter the password of clerk@grace.test to continue.")
        keyClick("x")
        compare(sheet.model.password, "x")
        keyClick(Qt.Key_Return)
        tryCompare(sheet.model, "error", "Incorrect user name or password.", 10000)
        verify(findChild(sheet.contentItem, "resume-error").visible)
        verify(findChild(sheet.contentItem, "resume-button").enabled)
        compare(field.text, "x")
        verify(sheet.opened)
    }
}
