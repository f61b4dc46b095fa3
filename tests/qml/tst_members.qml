import QtQuick
import QtQuick.Controls
import QtTest
import Solvendara

TestCase {
    id: testCase
    name: "MemberScreens"
    width: 1000
    height: 800
    visible: true
    when: windowShown

    Component { id: listComponent; MembersScreen { width: 1000; height: 800 } }
    Component { id: profileComponent; MemberDetailScreen { width: 1000; height: 800 } }
    Component { id: formComponent; MemberFormScreen { width: 1000; height: 800 } }
    Component { id: pickerComponent; MemberPickerSheet {} }
    Component { id: buttonKeys; ButtonKeys {} }

    function init() {
        testKit.openDemoChurch()
        tryVerify(() => testKit.demoChurchOpen(), 5000)
    }

    function test_theRegisterLoads() {
        const page = createTemporaryObject(listComponent, testCase, { context: testKit.contextFor("MembersScreen") })
        verify(page)
        tryCompare(page.model, "state", MembersViewModel.Rows, 5000)
        verify(page.model.countText.endsWith(" people"))
        const list = findChild(page, "membersList")
        tryVerify(() => list.count > 0)
        verify(findChild(page, "chip-active").selected)
        verify(!findChild(page, "membersSearchClear").visible)
        page.model.searchText = "zzzz-nobody"
        verify(findChild(page, "membersSearchClear").visible)
    }

    function test_theProfileLoads() {
        const page = createTemporaryObject(profileComponent, testCase, { context: testKit.contextFor("MemberDetailScreen"), route: { arguments: { id: "1" } } })
        verify(page)
        tryCompare(page.model, "state", MemberProfileViewModel.Member, 5000)
        verify(page.model.title.length > 0)
        compare(page.model.contacts.length, 4)
        compare(page.model.personalRows.get(0).label, "Date of birth")
    }

    // Without the right to read documents the section shows nothing, and takes no room.
    Component {
        id: unreadableDocuments
        Column {
            readonly property var model: ({ canRead: false })
            visible: model.canRead
            SectionHeader { width: parent.width; title: "Documents" }
        }
    }
    function test_noDocumentsRightLeavesNoGap() {
        const page = createTemporaryObject(profileComponent, testCase, { context: testKit.contextFor("MemberDetailScreen"), route: { arguments: { id: "1" } }, documentsSection: unreadableDocuments })
        tryCompare(page.model, "state", MemberProfileViewModel.Member, 5000)
        const slot = findChild(page, "memberDocumentsSlot")
        tryVerify(() => slot.item !== null)
        verify(!slot.visible, "the empty slot would keep the section's height and the column's spacing")
    }

    function test_theFormLoadsAndAnEmptySaveShowsTheMessages() {
        const page = createTemporaryObject(formComponent, testCase, { context: testKit.contextFor("MemberFormScreen"), route: { arguments: {} } })
        verify(page)
        tryCompare(page.model, "state", MemberFormViewModel.Form, 5000)
        compare(page.model.title, "New member")
        compare(findChild(page, "saveBar").label, "Save member")
        page.model.save()
        compare(findChild(page, "firstName").errorText, "Enter the first name")
        compare(findChild(page, "gender").errorText, "Select a gender")
    }

    function test_theEditFormFillsFromTheMember() {
        const page = createTemporaryObject(formComponent, testCase, { context: testKit.contextFor("MemberFormScreen"), route: { arguments: { id: "1" } } })
        tryCompare(page.model, "state", MemberFormViewModel.Form, 5000)
        compare(page.model.title, "Edit member")
        verify(findChild(page, "firstName").text.length > 0)
        verify(findChild(page, "memberStatus").visible)
    }

    // Reached by the arrows or Tab, picked by Enter or Space; Up and Shift+Tab go back.
    function test_thePickerIsUsedByKeyboard_data() {
        return [
            { tag: "DownReturn", reach: [Qt.Key_Down], pick: Qt.Key_Return, row: 0 },
            { tag: "DownDownEnter", reach: [Qt.Key_Down, Qt.Key_Down], pick: Qt.Key_Enter, row: 1 },
            { tag: "TabSpace", reach: [Qt.Key_Tab], pick: Qt.Key_Space, row: 0 },
            { tag: "TabTabReturn", reach: [Qt.Key_Tab, Qt.Key_Tab], pick: Qt.Key_Return, row: 1 },
            { tag: "DownDownUpReturn", reach: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Up], pick: Qt.Key_Return, row: 0 },
        ]
    }
    function test_thePickerIsUsedByKeyboard(data) {
        const sheet = createTemporaryObject(pickerComponent, testCase, { model: testKit.memberPicker() })
        const keys = createTemporaryObject(buttonKeys, testCase, { window: testCase.Window.window })
        sheet.open()
        tryCompare(sheet, "opened", true)
        tryCompare(sheet.model, "state", MemberPickerViewModel.Rows, 5000)
        const box = findChild(sheet, "pickerSearch")
        verify(box.activeFocus)
        for (const key of data.reach)
            keyClick(key)
        const focused = testCase.Window.window.activeFocusItem
        compare(focused.rowIndex, data.row)
        verify(findChild(focused, "focusRing").visible, "the focused row shows the focus mark")
        const expected = sheet.model.choiceAt(data.row)
        keyClick(data.pick, data.pick === Qt.Key_Enter ? Qt.KeypadModifier : Qt.NoModifier)
        tryCompare(sheet, "opened", false)
        compare(sheet.result.id, expected.id)
    }

    function test_upFromTheFirstRowGoesBackToTheSearch() {
        const sheet = createTemporaryObject(pickerComponent, testCase, { model: testKit.memberPicker() })
        sheet.open()
        tryCompare(sheet, "opened", true)
        tryCompare(sheet.model, "state", MemberPickerViewModel.Rows, 5000)
        const box = findChild(sheet, "pickerSearch")
        keyClick(Qt.Key_Down)
        verify(!box.activeFocus)
        keyClick(Qt.Key_Up)
        verify(box.activeFocus)
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Backtab)
        verify(box.activeFocus)
        keyClick("k")
        compare(box.text, "k")
    }

    function test_aNewAnswerUnderAFocusedRowGivesTheFocusBackToTheSearch() {
        const sheet = createTemporaryObject(pickerComponent, testCase, { model: testKit.memberPicker() })
        sheet.open()
        tryCompare(sheet, "opened", true)
        tryCompare(sheet.model, "state", MemberPickerViewModel.Rows, 5000)
        const box = findChild(sheet, "pickerSearch")
        keyClick("k")
        keyClick(Qt.Key_Down)
        verify(!box.activeFocus)
        tryCompare(sheet.model, "query", "k", 5000)
        tryVerify(() => box.activeFocus, 1000, "the focus is back in the search box")
        keyClick("a")
        compare(box.text, "ka")
    }

    function test_rowsReplacedUnderAFocusedRowGiveTheFocusToTheSearch() {
        const page = createTemporaryObject(listComponent, testCase, { context: testKit.contextFor("MembersScreen") })
        tryCompare(page.model, "state", MembersViewModel.Rows, 5000)
        const list = findChild(page, "membersList")
        tryVerify(() => list.itemAtIndex(0) !== null)
        list.itemAtIndex(0).takeFocus()
        verify(list.activeFocus)
        page.model.setFilter("visitors")
        const box = findChild(page, "membersSearch")
        tryVerify(() => box.activeFocus, 5000, "the focus is back in the search box")
        page.model.setFilter("active")
    }

    function test_thePickerHandsBackTheTappedMember() {
        const sheet = createTemporaryObject(pickerComponent, testCase, { model: testKit.memberPicker() })
        verify(sheet)
        sheet.open()
        tryCompare(sheet, "opened", true)
        tryCompare(sheet.model, "state", MemberPickerViewModel.Rows, 5000)
        verify(findChild(sheet, "pickerSearch").activeFocus)
        sheet.choose(0)
        verify(sheet.result !== null)
        tryCompare(sheet, "opened", false)
    }
}
