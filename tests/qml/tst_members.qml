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

    Component { id: listComponent; MembersPage { width: 1000; height: 800 } }
    Component { id: profileComponent; MemberProfilePage { width: 1000; height: 800 } }
    Component { id: formComponent; MemberFormPage { width: 1000; height: 800 } }
    Component { id: pickerComponent; MemberPickerSheet {} }

    function init() {
        testKit.openDemoChurch()
        tryVerify(() => testKit.demoChurchOpen(), 5000)
    }

    function test_theRegisterLoads() {
        const page = createTemporaryObject(listComponent, testCase)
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
        const page = createTemporaryObject(profileComponent, testCase, { route: { arguments: { id: "1" } } })
        verify(page)
        tryCompare(page.model, "state", MemberProfileViewModel.Member, 5000)
        verify(page.model.title.length > 0)
        compare(page.model.contacts.length, 4)
        compare(page.model.personalRows[0].label, "Date of birth")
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
        const page = createTemporaryObject(profileComponent, testCase, { route: { arguments: { id: "1" } }, documentsSection: unreadableDocuments })
        tryCompare(page.model, "state", MemberProfileViewModel.Member, 5000)
        const slot = findChild(page, "memberDocumentsSlot")
        tryVerify(() => slot.item !== null)
        verify(!slot.visible, "the empty slot would keep the section's height and the column's spacing")
    }

    function test_theFormLoadsAndAnEmptySaveShowsTheMessages() {
        const page = createTemporaryObject(formComponent, testCase, { route: { arguments: {} } })
        verify(page)
        tryCompare(page.model, "state", MemberFormViewModel.Form, 5000)
        compare(page.model.title, "New member")
        compare(findChild(page, "saveBar").label, "Save member")
        page.model.save()
        compare(findChild(page, "firstName").errorText, "Enter the first name")
        compare(findChild(page, "gender").errorText, "Select a gender")
    }

    function test_theEditFormFillsFromTheMember() {
        const page = createTemporaryObject(formComponent, testCase, { route: { arguments: { id: "1" } } })
        tryCompare(page.model, "state", MemberFormViewModel.Form, 5000)
        compare(page.model.title, "Edit member")
        verify(findChild(page, "firstName").text.length > 0)
        verify(findChild(page, "memberStatus").visible)
    }

    function test_thePickerHandsBackTheTappedMember() {
        const sheet = createTemporaryObject(pickerComponent, testCase)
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
