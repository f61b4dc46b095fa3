import QtQuick
import QtTest
import Solvendara

TestCase {
    id: testCase
    name: "Overlays"
    width: 900
    height: 700
    visible: true
    when: windowShown

    Component { id: toastHost; ToastHost {} }
    Component { id: dialogHost; DialogHost {} }
    Component { id: sheetHost; SheetHost {} }
    Component { id: picker; DatePicker {} }
    Component { id: sheet; BottomSheet { Column { width: parent ? parent.width : 0; Text { text: "Sheet body" } } } }
    Component {
        id: pullList
        PullToRefresh {
            id: pull
            width: 400
            height: 500
            property alias list: list
            ListView {
                id: list
                anchors.fill: parent
                model: 3
                delegate: Rectangle { width: 400; height: 56; color: "transparent"; Text { text: "Row " + index } }
            }
        }
    }
    Component {
        id: collapsing
        Item {
            width: 400
            height: 500
            property alias bar: bar
            property alias list: list
            ListView {
                id: list
                anchors.fill: parent
                model: 40
                delegate: Rectangle { width: 400; height: 56; color: "transparent" }
            }
            CollapsingAppBar {
                id: bar
                width: parent.width
                flickable: list
                expandedHeight: 290
                collapsedHeight: 56
                title: "Ann Wanjiru"
            }
        }
    }

    SignalSpy { id: spy }
    SignalSpy { id: spy2 }

    function init() {
        for (const s of [spy, spy2]) {
            s.target = null
            s.signalName = ""
            s.clear()
        }
    }

    // ---- toasts ----

    function test_twoToastsInARowShowOnlyTheSecond() {
        const host = createTemporaryObject(toastHost, testCase)
        Toaster.show("Member saved", false)
        Toaster.show("Can't reach the Solvendara server.", true)
        compare(host.presented, 2)
        compare(host.message, "Can't reach the Solvendara server.")
        compare(host.error, true)
        verify(host.showing)
        const bubble = findToast()
        verify(bubble)
        compare(findChild(bubble, "toastText").text, "Can't reach the Solvendara server.")
        compare(findChild(bubble, "toastIcon").color, AppColors.coral)
        compare(findChild(bubble, "toastIcon").text, Icons.error_outline)
    }

    function test_toastLeavesAfterItsTime() {
        const host = createTemporaryObject(toastHost, testCase, { duration: 300 })
        Toaster.show("Group created")
        verify(host.showing)
        compare(findChild(findToast(), "toastIcon").color, AppColors.lilac)
        tryCompare(host, "showing", false, 2000)
    }

    function findToast() {
        const overlay = testCase.Window.window.contentItem
        return findByName(overlay, "toastText") ? findByName(overlay, "toastText").parent.parent : null
    }

    // ---- the delete confirmation and the share sheet ----

    function openRequest(host, kind, title, message) {
        const request = Dialogs.post(kind, title, message || "", "")
        spy.target = request
        spy.signalName = "answered"
        return request
    }

    function test_confirmDeleteAnswers_data() {
        return [
            { tag: "Delete", how: "delete", answer: true },
            { tag: "Cancel", how: "cancel", answer: false },
            { tag: "Escape", how: "escape", answer: false },
            { tag: "outside", how: "outside", answer: false },
        ]
    }
    function test_confirmDeleteAnswers(data) {
        const host = createTemporaryObject(dialogHost, testCase)
        openRequest(host, "confirmDelete", "Delete Ann Wanjiru?", "Their group memberships go too.")
        const dialog = findChild(host, "confirmDeleteDialog")
        tryCompare(dialog, "opened", true)
        compare(dialog.title, "Delete Ann Wanjiru?")
        compare(dialog.message, "Their group memberships go too.")
        const del = findChild(dialog.footer, "deleteButton")
        verify(del.width >= 110 && del.height >= 44)
        compare(del.color, Theme.error)
        if (data.how === "delete")
            mouseClick(del)
        else if (data.how === "cancel")
            mouseClick(findChild(dialog.footer, "cancelButton"))
        else if (data.how === "escape")
            keyClick(Qt.Key_Escape)
        else
            mouseClick(testCase, 5, 5)
        tryCompare(spy, "count", 1)
        compare(spy.signalArguments[0][0], data.answer)
        tryCompare(dialog, "visible", false)
        compare(Dialogs.current, null)
    }

    function test_confirmationsComeOneAfterTheOther() {
        const host = createTemporaryObject(dialogHost, testCase)
        const first = Dialogs.post("confirmDelete", "Delete draft?", "Draft APP-PMT/2024/000001 (KES 1,000.00) will be deleted.", "")
        spy.target = first
        spy.signalName = "answered"
        const second = Dialogs.post("confirmDelete", "Delete this service?", "Sunday service on 3 Mar 2024 and its headcount will be deleted.", "")
        spy2.target = second
        spy2.signalName = "answered"
        const dialog = findChild(host, "confirmDeleteDialog")
        tryCompare(dialog, "opened", true)
        compare(dialog.title, "Delete draft?")
        mouseClick(findChild(dialog.footer, "deleteButton"))
        tryCompare(spy, "count", 1)
        tryCompare(dialog, "title", "Delete this service?")
        tryCompare(dialog, "opened", true)
        mouseClick(findChild(dialog.footer, "cancelButton"))
        tryCompare(spy2, "count", 1)
        compare(spy2.signalArguments[0][0], false)
    }

    function test_replaceQuestionAnswers_data() {
        return [
            { tag: "Replace", button: "replaceButton", answer: true },
            { tag: "Cancel", button: "cancelButton", answer: false },
        ]
    }
    function test_replaceQuestionAnswers(data) {
        const host = createTemporaryObject(dialogHost, testCase)
        openRequest(host, "confirmReplace", "Replace members.xlsx?", "A file of that name is already in Documents. Replacing it writes over what it holds.")
        const dialog = findChild(host, "confirmDeleteDialog")
        tryCompare(dialog, "opened", true)
        compare(dialog.title, "Replace members.xlsx?")
        verify(!findChild(dialog.footer, "deleteButton"), "it does not offer to delete")
        compare(findChild(dialog.footer, "replaceButton").text, "Replace")
        mouseClick(findChild(dialog.footer, data.button))
        tryCompare(spy, "count", 1)
        compare(spy.signalArguments[0][0], data.answer)
        tryCompare(dialog, "visible", false)
    }

    function test_shareSheetAnswers_data() {
        return [
            { tag: "save", entry: "saveCopyEntry", answer: "save" },
            { tag: "open", entry: "openEntry", answer: "open" },
            { tag: "cancel", entry: "cancelButton", answer: null },
        ]
    }
    function test_shareSheetAnswers(data) {
        const host = createTemporaryObject(dialogHost, testCase)
        openRequest(host, "share", "Giving report: March 2024.pdf")
        const sheet = findChild(host, "shareSheet")
        tryCompare(sheet, "opened", true)
        verify(findText(sheet.contentItem, "Giving report: March 2024.pdf"))
        verify(sheet.width <= 640)
        mouseClick(findChild(sheet.contentItem, data.entry))
        tryCompare(spy, "count", 1)
        compare(spy.signalArguments[0][0], data.answer)
        tryCompare(sheet, "visible", false)
    }

    function test_aHostThatGoesDismissesItsQuestion() {
        const host = createTemporaryObject(dialogHost, testCase)
        openRequest(host, "confirmDelete", "Delete document?", "minutes.pdf will be deleted.")
        tryCompare(findChild(host, "confirmDeleteDialog"), "opened", true)
        host.destroy()
        tryCompare(spy, "count", 1)
        compare(spy.signalArguments[0][0], false)
    }

    // ---- the date picker ----

    function openPicker(settings) {
        const p = createTemporaryObject(picker, testCase)
        p.openWith(settings)
        tryCompare(p, "opened", true)
        return p
    }

    function test_pickerKeepsToItsRange() {
        const p = openPicker({ title: "Date of giving", first: new Date(2024, 0, 1), last: new Date(2024, 2, 15), initial: new Date(2024, 0, 20) })
        compare(p.shownYear, 2024)
        compare(p.shownMonth, 0)
        verify(p.selectedDate !== null)
        const content = p.contentItem
        verify(!findChild(content, "previousMonth").enabled, "January is the first month")
        mouseClick(findChild(content, "nextMonth"))
        mouseClick(findChild(content, "nextMonth"))
        compare(p.shownMonth, 2)
        verify(!findChild(content, "nextMonth").enabled, "March is the last month")
        tryVerify(function() { return findChild(content, "day16") !== null })
        verify(!findChild(content, "day16").enabled, "after the last date")
        verify(findChild(content, "day15").enabled)
        // Each day sits under its weekday (15 March 2024 is a Friday).
        const day15 = findChild(content, "day15")
        const column = (5 - Qt.locale().firstDayOfWeek + 7) % 7
        compare(Math.round(day15.x / day15.width), column)
        spy.target = p
        spy.signalName = "picked"
        mouseClick(findChild(content, "day15"))
        mouseClick(findChild(content, "okButton"))
        compare(spy.count, 1)
        const d = spy.signalArguments[0][0]
        compare(d.getFullYear(), 2024)
        compare(d.getMonth(), 2)
        compare(d.getDate(), 15)
        compare(d.getHours(), 0)
        tryCompare(p, "visible", false)
    }

    function test_pickerTitleIsTheHelpText() {
        const p = openPicker({ title: "Joined the church on", first: new Date(1900, 0, 1), last: new Date(), initial: null })
        verify(findText(p.contentItem, "Joined the church on"))
        compare(p.selectedDate, null)
        verify(!findChild(p.contentItem, "okButton").enabled)
    }

    function test_pickerOutOfRangeStartsOnTheNearestMonthWithNothingSelected_data() {
        return [
            { tag: "before", initial: new Date(2019, 5, 3), year: 2022, month: 0 },
            { tag: "after", initial: new Date(2031, 1, 1), year: 2024, month: 4 },
        ]
    }
    function test_pickerOutOfRangeStartsOnTheNearestMonthWithNothingSelected(data) {
        const p = openPicker({ title: "Date of giving", first: new Date(2022, 0, 1), last: new Date(2024, 4, 9, 15, 30), initial: data.initial })
        compare(p.shownYear, data.year)
        compare(p.shownMonth, data.month)
        compare(p.selectedDate, null)
        compare(findChild(p.contentItem, "pickerHeadline").text, "No date chosen")
        verify(!findChild(p.contentItem, "okButton").enabled)
    }

    function test_pickerCancelAnswersNothing_data() {
        return [{ tag: "Cancel", how: "cancel" }, { tag: "Escape", how: "escape" }]
    }
    function test_pickerCancelAnswersNothing(data) {
        const p = openPicker({ title: "Baptism date", first: new Date(1900, 0, 1), last: new Date(2030, 0, 1), initial: new Date(2001, 3, 8) })
        spy.target = p
        spy.signalName = "picked"
        spy2.target = p
        spy2.signalName = "cancelled"
        mouseClick(findChild(p.contentItem, "day9"))
        if (data.how === "cancel")
            mouseClick(findChild(p.contentItem, "cancelButton"))
        else
            keyClick(Qt.Key_Escape)
        tryCompare(p, "visible", false)
        compare(spy.count, 0)
        compare(spy2.count, 1)
    }

    function test_pickerChoosesTheYear() {
        const p = openPicker({ title: "Date of birth", first: new Date(1900, 0, 1), last: new Date(2024, 5, 1), initial: new Date(1994, 5, 1) })
        mouseClick(findChild(p.contentItem, "monthButton"))
        verify(p.choosingYear)
        const grid = findChild(p.contentItem, "yearGrid")
        grid.positionViewAtIndex(1960 - 1900, 0)
        tryVerify(function() { return findChild(grid, "year1960") !== null })
        mouseClick(findChild(grid, "year1960"))
        compare(p.shownYear, 1960)
        compare(p.shownMonth, 5)
        verify(!p.choosingYear)
    }

    // ---- pull to refresh ----

    function drag(item, distance) {
        const x = item.width / 2
        mousePress(item, x, 20)
        const steps = 12
        for (let i = 1; i <= steps; ++i)
            mouseMove(item, x, 20 + distance * i / steps, 16)
        mouseRelease(item, x, 20 + distance, Qt.LeftButton, Qt.NoModifier, 16)
    }

    function test_onePullRefreshesOnce() {
        let runs = 0
        const p = createTemporaryObject(pullList, testCase, { refresh: function() { ++runs } })
        spy.target = p
        spy.signalName = "triggered"
        drag(p.list, 260)
        tryCompare(spy, "count", 1)
        compare(runs, 1)
        tryCompare(p, "pull", 0, 3000)
        // The next pull's trigger comes after any late second refresh of the first.
        drag(p.list, 260)
        tryCompare(spy, "count", 2)
        compare(runs, 2, "each pull refreshes once")
    }

    function test_aShortPullRefreshesNothing() {
        let runs = 0
        const p = createTemporaryObject(pullList, testCase, { refresh: function() { ++runs } })
        drag(p.list, 40)
        tryCompare(p, "pull", 0, 3000)
        compare(runs, 0)
    }

    function test_noSecondRefreshWhileOneRuns() {
        let runs = 0
        const p = createTemporaryObject(pullList, testCase, { refresh: function() { ++runs }, busy: true })
        spy.target = p
        spy.signalName = "triggered"
        verify(p.refreshing)
        drag(p.list, 260)
        tryCompare(p, "pull", 0, 3000)
        compare(runs, 0)
        compare(spy.count, 0)
        p.busy = false
        drag(p.list, 260)
        tryCompare(spy, "count", 1)
        compare(runs, 1)
    }

    function test_aTaskKeepsTheSpinnerUntilItEnds() {
        let settle = null
        const task = { then: function(done) { settle = done } }
        const p = createTemporaryObject(pullList, testCase, { refresh: function() { return task } })
        drag(p.list, 260)
        tryVerify(function() { return settle !== null })
        verify(p.refreshing)
        settle()
        verify(!p.refreshing)
    }

    // ---- the collapsing bar ----

    function test_barCollapsesAndStretches() {
        const page = createTemporaryObject(collapsing, testCase)
        compare(page.list.topMargin, 290)
        compare(page.bar.height, 290)
        compare(page.bar.progress, 1)
        page.list.contentY = page.list.originY - 290 + 100
        compare(page.bar.height, 190)
        page.list.contentY = page.list.originY - 290 + 1000
        compare(page.bar.height, 56)
        compare(page.bar.progress, 0)
        page.list.contentY = page.list.originY - 290 - 40
        compare(page.bar.height, 330)
    }

    // ---- the bottom sheet ----

    function test_sheetIsCentredAndAtMost640Wide() {
        const s = createTemporaryObject(sheet, testCase)
        s.open()
        tryCompare(s, "opened", true)
        compare(s.width, 640)
        compare(s.x, (testCase.width - 640) / 2)
        tryCompare(s, "y", testCase.height - s.height)
        keyClick(Qt.Key_Escape)
        tryCompare(s, "visible", false)
    }

    // ---- helpers ----

    function findByName(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = findByName(kids[i], name)
            if (found)
                return found
        }
        return null
    }

    function findText(item, text) {
        if (!item)
            return null
        if (item.text === text)
            return item
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = findText(kids[i], text)
            if (found)
                return found
        }
        return null
    }

    // ---- sheets ----

    function test_sheetsStackAndFinishWithTheirResults() {
        const host = createTemporaryObject(sheetHost, testCase)
        const probe = Qt.resolvedUrl("sheets/ProbeSheet.qml")
        const results = []
        const form = Sheets.post(probe, { label: "Group form" })
        form.finished.connect(r => results.push(["form", r]))
        const picker = Sheets.post(probe, { label: "Member picker" })
        picker.finished.connect(r => results.push(["picker", r]))
        compare(host.shown.length, 2)
        const lower = host.shown[0].sheet
        const upper = host.shown[1].sheet
        compare(lower.label, "Group form")
        compare(upper.request, picker)
        tryCompare(upper, "opened", true)

        // The picker over the form closes first; the form stays up.
        upper.result = "member 7"
        upper.close()
        tryVerify(() => results.length === 1)
        compare(results[0], ["picker", "member 7"])
        compare(host.shown.length, 1)
        verify(lower.visible)

        // Dismissed without a result: finished with null.
        lower.close()
        tryVerify(() => results.length === 2)
        compare(results[1], ["form", null])
        compare(host.shown.length, 0)
    }

    function test_aSheetThatCannotLoadIsDismissed() {
        createTemporaryObject(sheetHost, testCase)
        ignoreWarning(/Sheet could not be loaded/)
        const request = Sheets.post(Qt.resolvedUrl("sheets/Missing.qml"), {})
        verify(request.isFinished)
    }
}
