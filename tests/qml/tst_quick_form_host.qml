import QtQuick
import QtTest
import Solvendara

// The quick forms as the application opens them: the opener asks the window's Sheets, the
// SheetHost shows the sheet (and the member picker over it), and a save closes it and
// finishes the opener with true.
TestCase {
    id: testCase
    name: "QuickFormHost"
    width: 900
    height: 800
    visible: true
    when: windowShown

    Component { id: hostComponent; SheetHost {} }

    function findNamed(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = findNamed(kids[i], name)
            if (found)
                return found
        }
        return null
    }

    function initTestCase() {
        testKit.openDemoChurch()
        tryVerify(function() { return testKit.demoChurchReady() }, 5000)
    }

    // Opens the form's sheet through a fresh host and waits for its code lists.
    function openThroughHost(kind) {
        const host = createTemporaryObject(hostComponent, testCase)
        testKit.openQuickForm(kind, Sheets)
        compare(testKit.quickFormResult(), "open")
        tryVerify(function() { return host.shown.length === 1 }, 5000)
        const sheet = host.shown[0].sheet
        tryCompare(sheet, "opened", true)
        tryCompare(sheet.form, "lookupsReady", true)
        return { host: host, sheet: sheet, form: sheet.form }
    }

    function pressSave(sheet) {
        const button = findNamed(sheet.contentItem, "saveButton")
        verify(button)
        mouseClick(button)
    }

    function test_aNewPledgeSavesAndFinishesTheOpener() {
        const shown = openThroughHost("pledge")
        const form = shown.form
        form.chooseCampaign(form.campaignChoices[0].key)

        // The member picker opens over the form and gives back the tapped member.
        mouseClick(findNamed(shown.sheet.contentItem, "pledgeGiver"))
        tryVerify(function() { return shown.host.shown.length === 2 }, 5000)
        const picker = shown.host.shown[1].sheet
        tryCompare(picker, "opened", true)
        tryVerify(function() { return picker.model.rows.rowCount() > 0 }, 5000)
        picker.choose(0)
        tryVerify(function() { return shown.host.shown.length === 1 }, 5000)
        verify(form.giverText !== "")

        form.amount = "2,500"
        const busy = []
        form.busyChanged.connect(function() { busy.push(form.busy) })
        pressSave(shown.sheet)
        tryVerify(function() { return testKit.quickFormResult() === "saved" }, 5000)
        compare(shown.host.shown.length, 0)
        compare(busy, [true, false])  // the save ends although its sheet closed on it
    }

    function test_aNewGroupSavesAndFinishesTheOpener() {
        const shown = openThroughHost("group")
        shown.form.name = "Hospitality team"
        shown.form.chooseType(shown.form.typeChoices[0].key)
        pressSave(shown.sheet)
        tryVerify(function() { return testKit.quickFormResult() === "saved" }, 5000)
        compare(shown.host.shown.length, 0)
    }

    function test_aDismissedSheetFinishesTheOpenerWithNone() {
        const shown = openThroughHost("pledge")
        shown.sheet.close()
        tryVerify(function() { return testKit.quickFormResult() === "dismissed" }, 5000)
        compare(shown.host.shown.length, 0)
    }
}
