import QtQuick
import QtQuick.Controls
import QtTest
import Solvendara

TestCase {
    id: testCase
    name: "DataScreens"
    width: 1000
    height: 800
    visible: true
    when: windowShown

    Component { id: importComponent; ImportScreen { width: 1000; height: 800 } }
    Component { id: exportsComponent; ExportsScreen { width: 1000; height: 800 } }

    function initTestCase() {
        testKit.scopeSignInDemo(0)
        tryVerify(() => testKit.scopeSignedIn())
    }

    // The router hands each of these pages its context (a page made without one is not
    // made at all); the data and import pages share theirs.
    function test_eachPageHasItsContext() {
        for (const screen of ["DataScreen", "ImportScreen", "ExportsScreen", "ProfileScreen"])
            verify(testKit.contextFor(screen), screen)
        verify(testKit.contextFor("DataScreen") === testKit.contextFor("ImportScreen"), "one object for the feature")
        verify(testKit.contextFor("ProfileScreen").coreCard, "the connection card's comes with the profile's")
    }

    function test_importScreenListsTheCheckedRows() {
        const page = createTemporaryObject(importComponent, testCase, { context: testKit.contextFor("ImportScreen"), route: { arguments: { kind: "members" } } })
        verify(page)
        compare(page.model.title, "Import members")
        verify(findChild(page, "templateButton").enabled)
        verify(!findChild(page, "importButton").visible)

        page.model.checkFile(testKit.writeImportSheet())
        tryCompare(page.model, "busy", false)
        compare(page.model.state, ImportScreenViewModel.Data)
        compare(page.model.error, "")
        verify(findChild(page, "chip-all").visible)
        verify(findChild(page, "chip-error").selected)
        verify(findChild(page, "importButton").visible)
        compare(findChild(page, "importButton").text, page.model.importLabel)
        compare(findChild(page, "countsLine").text, page.model.countsLine)
        // The chip's own handler, wherever the window has laid it out.
        findChild(page, "chip-all").clicked()
        tryVerify(() => findChild(page, "chip-all").selected)
        verify(!findChild(page, "chip-error").selected)
    }

    function test_contributionsIsTheOtherKind() {
        const page = createTemporaryObject(importComponent, testCase, { context: testKit.contextFor("ImportScreen"), route: { arguments: { kind: "contributions" } } })
        compare(page.model.title, "Import contributions")
    }

    function test_exportScreenPreviewsTheFirstRegister() {
        const page = createTemporaryObject(exportsComponent, testCase, { context: testKit.contextFor("ExportsScreen") })
        verify(page)
        tryCompare(page.model, "state", ExportsScreenViewModel.Form)
        tryCompare(page.model, "previewState", ExportsScreenViewModel.Table)
        verify(findChild(page, "kindField").visible)
        verify(findChild(page, "fromField").visible)
        page.model.chooseKind("contributions")
        verify(findChild(page, "statusField").visible)
        tryCompare(page.model, "previewState", ExportsScreenViewModel.Table)
        verify(findChild(page, "preview").visible)
        compare(findChild(page, "excelButton").enabled, page.model.tableHasRows)
        page.model.setFrom(new Date(2026, 2, 10))
        page.model.setTo(new Date(2026, 2, 1))
        compare(findChild(page, "toField").errorText, "Before the From date")
        verify(!findChild(page, "preview").visible)
    }
}
