import QtQuick
import QtTest
import Solvendara

TestCase {
    id: testCase
    name: "QuickForms"
    width: 720
    height: 900
    visible: true
    when: windowShown

    Component { id: groupSheet; GroupSheet {} }
    Component { id: attendanceSheet; AttendanceSheet {} }
    Component { id: memberSheet; AddGroupMemberSheet {} }
    Component { id: campaignSheet; CampaignSheet {} }
    Component { id: pledgeSheet; PledgeSheet {} }
    Component { id: editPledgeSheet; EditPledgeSheet {} }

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

    // Opens the sheet over a fresh form and waits for its code lists.
    function openSheet(component, kind, edit) {
        const form = quickFormKit.form(kind, edit)
        const sheet = createTemporaryObject(component, testCase, { form: form })
        verify(sheet)
        sheet.open()
        tryCompare(sheet, "opened", true)
        tryCompare(form, "lookupsReady", true)
        return sheet
    }

    function pressSubmit(sheet) {
        const button = findNamed(sheet.contentItem, "saveButton")
        verify(button)
        mouseClick(button)
    }

    function test_sheets_data() {
        return [
            { tag: "new group", sheet: groupSheet, kind: "group", edit: false, title: "New group", submit: "Create group" },
            { tag: "edit group", sheet: groupSheet, kind: "group", edit: true, title: "Edit group", submit: "Save changes" },
            { tag: "record attendance", sheet: attendanceSheet, kind: "attendance", edit: false, title: "Record attendance", submit: "Save attendance" },
            { tag: "edit attendance", sheet: attendanceSheet, kind: "attendance", edit: true, title: "Edit attendance", submit: "Save changes" },
            { tag: "add to group", sheet: memberSheet, kind: "groupMember", edit: false, title: "Add to Youth Fellowship", submit: "Add member" },
            { tag: "new campaign", sheet: campaignSheet, kind: "campaign", edit: false, title: "New campaign", submit: "Create campaign" },
            { tag: "edit campaign", sheet: campaignSheet, kind: "campaign", edit: true, title: "Edit campaign", submit: "Save changes" },
            { tag: "new pledge", sheet: pledgeSheet, kind: "pledge", edit: false, title: "New pledge", submit: "Record pledge" },
            { tag: "edit pledge", sheet: editPledgeSheet, kind: "pledgeEdit", edit: false, title: "Edit pledge PLG/2026/001000", submit: "Save changes" }
        ]
    }

    function test_sheets(data) {
        const sheet = openSheet(data.sheet, data.kind, data.edit)
        compare(findNamed(sheet.contentItem, "formTitle").text, data.title)
        compare(findNamed(sheet.contentItem, "saveLabel").text, data.submit)
        verify(sheet.height <= testCase.height * 0.9 + 1)
        sheet.close()
        tryCompare(sheet, "visible", false)
        compare(sheet.result, null)
    }

    function test_groupEditPrefillsAndChangesLeader() {
        const sheet = openSheet(groupSheet, "group", true)
        compare(findNamed(sheet.contentItem, "groupName").text, "Youth Fellowship")
        compare(findNamed(sheet.contentItem, "groupType").displayText, "Fellowship")
        const kept = findNamed(sheet.contentItem, "keptLeader")
        verify(kept.visible)
        compare(kept.text, "Grace Wanjiru")
        compare(findNamed(sheet.contentItem, "changeLeader").tooltip, "Change leader")
        verify(!findNamed(sheet.contentItem, "leaderChooser").visible)
        mouseClick(findNamed(sheet.contentItem, "changeLeader"))
        tryCompare(kept, "visible", false)
        verify(findNamed(sheet.contentItem, "leaderChooser").visible)
    }

    function test_newGroupShowsItsMessagesOnSubmit() {
        const sheet = openSheet(groupSheet, "group", false)
        const name = findNamed(sheet.contentItem, "groupName")
        compare(name.errorText, "")
        pressSubmit(sheet)
        tryCompare(name, "errorText", "Enter the group's name")
        compare(findNamed(sheet.contentItem, "groupType").errorText, "Choose a group type")
        verify(sheet.opened)
    }

    function test_countFieldsTakeDigitsOnlyAndTheTotalFollows() {
        const sheet = openSheet(attendanceSheet, "attendance", false)
        const men = findNamed(sheet.contentItem, "men")
        men.forceActiveFocus()
        keyClick(Qt.Key_1)
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_Minus)
        keyClick(Qt.Key_Comma)
        keyClick(Qt.Key_2)
        compare(men.text, "12")
        tryCompare(findNamed(sheet.contentItem, "attendanceTotal"), "text", "Total 12 people")
        const visitors = findNamed(sheet.contentItem, "visitors")
        visitors.forceActiveFocus()
        keyClick(Qt.Key_4)
        compare(findNamed(sheet.contentItem, "attendanceTotal").text, "Total 12 people")
        pressSubmit(sheet)
        tryCompare(findNamed(sheet.contentItem, "serviceType"), "errorText", "Choose the service")
    }

    function test_attendanceEditShowsZeroCountsEmpty() {
        const sheet = openSheet(attendanceSheet, "attendance", true)
        compare(findNamed(sheet.contentItem, "men").text, "42")
        compare(findNamed(sheet.contentItem, "visitors").text, "")
        compare(findNamed(sheet.contentItem, "servicePreacher").text, "Rev. John Otieno")
        compare(findNamed(sheet.contentItem, "attendanceTotal").text, "Total 153 people")
        compare(findNamed(sheet.contentItem, "serviceType").displayText, "Sunday First Service")
    }

    function test_memberChooserShowsThePickedMember() {
        const sheet = openSheet(memberSheet, "groupMember", false)
        const chooser = findNamed(sheet.contentItem, "memberChooser")
        pressSubmit(sheet)
        tryCompare(chooser, "errorText", "Choose a member")
        mouseClick(chooser)
        tryVerify(function() { return chooser.memberText !== "" })
        verify(chooser.memberText.indexOf(" · ") > 0)
        compare(chooser.errorText, "Choose a member")  // until the next submit
    }

    function test_campaignEditShowsTheGoalAndTheEnd() {
        const sheet = openSheet(campaignSheet, "campaign", true)
        compare(findNamed(sheet.contentItem, "campaignName").text, "Building Fund")
        compare(findNamed(sheet.contentItem, "campaignGoal").text, "1500000.50")
        compare(findNamed(sheet.contentItem, "campaignFund").displayText, "Building Fund")
        verify(findNamed(sheet.contentItem, "campaignEnd").shownText !== "")
        compare(findNamed(sheet.contentItem, "campaignEnd").errorText, "")
        sheet.form.startDate = new Date(2027, 0, 15)
        compare(findNamed(sheet.contentItem, "campaignEnd").errorText, "Before the start")
    }

    function test_pledgeEditShowsTheStatusChoice() {
        const sheet = openSheet(editPledgeSheet, "pledgeEdit", false)
        compare(findNamed(sheet.contentItem, "pledgeCampaign").text, "Building Fund")
        compare(findNamed(sheet.contentItem, "pledgeAmount").text, "50000")
        const status = findNamed(sheet.contentItem, "pledgeStatus")
        verify(status.visible)
        compare(status.value, sheet.form.statusKey)
        compare(findNamed(sheet.contentItem, "pledgeNotes").text, "Standing order")
    }

    function test_aSaveClosesWithTrue() {
        const before = quickFormKit.dataVersion()
        const sheet = openSheet(pledgeSheet, "pledge", false)
        sheet.form.chooseCampaign(1)
        sheet.form.pickGiver()
        tryVerify(function() { return sheet.form.giverText !== "" })
        sheet.form.amount = "2,500"
        pressSubmit(sheet)
        tryCompare(sheet, "visible", false)
        compare(sheet.result, true)
        compare(quickFormKit.dataVersion(), before + 1)
    }

    function test_theDatePickerOpensWithinTheBounds() {
        const sheet = openSheet(attendanceSheet, "attendance", false)
        mouseClick(findNamed(sheet.contentItem, "serviceDate"))
        const picker = sheet.datePicker
        tryCompare(picker, "opened", true)
        const last = sheet.form.lastDate
        compare(picker.last.getTime(), new Date(last.getFullYear(), last.getMonth(), last.getDate()).getTime())
        compare(picker.first.getTime(), new Date(2000, 0, 1).getTime())
        picker.cancel()
        tryCompare(picker, "visible", false)
    }
}
