import QtQuick
import QtQuick.Controls
import QtTest
import Solvendara

TestCase {
    id: testCase
    name: "FormControls"
    width: 800
    height: 700
    visible: true
    when: windowShown

    readonly property var methods: [{ label: "Cash", key: "CASH" }, { label: "M-Pesa", key: "MPESA" }, { label: "Cheque", key: "CHEQUE" }]

    Component { id: choiceField; ChoiceField { width: 400; label: "Payment method"; items: testCase.methods } }
    Component { id: dateField; DateField { width: 300; label: "Date of birth *" } }
    Component { id: dropdown; DropdownField { width: 300; label: "Fund"; items: testCase.methods } }
    Component { id: saveBar; SaveBar { width: 400; label: "Save member" } }
    Component { id: section; FormSection { width: 400; iconName: "person"; title: "Personal"; AppTextField { label: "First name *" } } }
    Component { id: textField; AppTextField { width: 300; label: "Visitor's name *" } }
    Component { id: menu; EditDeleteMenu {} }
    Component { id: segmented; SegmentedButton { width: 360; segments: [{ label: "All", key: null }, { label: "Sermons", key: "SERMON" }, { label: "Devotionals", key: "DEVOTIONAL", icon: "menu_book" }] } }
    Component { id: chip; ChoiceChip { text: "All topics" } }

    SignalSpy { id: spy }

    // A spy left on the last test's object would look for its signal on the next one.
    function init() {
        spy.target = null
        spy.signalName = ""
        spy.clear()
    }

    function test_choiceFieldRetapOfTheSelectedChipSelectsAgain() {
        const field = createTemporaryObject(choiceField, testCase, { value: "MPESA" })
        spy.target = field
        spy.signalName = "selected"
        spy.clear()
        const chips = findAll(field, function(i) { return typeof i.selected === "boolean" && i.text !== undefined })
        compare(chips.length, 3)
        verify(chips[1].selected)
        verify(!chips[0].selected)
        mouseClick(chips[1])
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "MPESA")
        verify(chips[1].selected, "the field never clears the choice itself")
        mouseClick(chips[0])
        compare(spy.signalArguments[1][0], "CASH")
    }

    function test_choiceFieldShowsItsError() {
        const field = createTemporaryObject(choiceField, testCase)
        verify(!findChild(field, "choiceError").visible)
        field.errorText = "Choose a payment method"
        const error = findChild(field, "choiceError")
        verify(error.visible)
        compare(error.text, "Choose a payment method")
        compare(error.color, Theme.error)
    }

    function test_emptyDateFieldHasTheLabelInside() {
        const field = createTemporaryObject(dateField, testCase)
        compare(findChild(field, "dateText").text, "")
        const label = findAll(field, function(i) { return i.floated !== undefined })[0]
        verify(!label.floated)
        verify(Math.abs(label.y - (56 - label.height) / 2) < 1, "label centred: " + label.y)
        field.value = "1990-07-14"
        compare(findChild(field, "dateText").text, "14 Jul 1990")
        verify(label.floated)
        spy.target = field
        spy.signalName = "tapped"
        spy.clear()
        mouseClick(field)
        compare(spy.count, 1)
        field.errorText = "Select the date of birth"
        compare(field.implicitHeight > 56, true)
    }

    function test_dropdownShowsTheValueAndReportsAChoice() {
        const field = createTemporaryObject(dropdown, testCase)
        compare(field.displayText, "")
        field.value = "CHEQUE"
        compare(field.displayText, "Cheque")
        compare(field.currentIndex, 2)
        spy.target = field
        spy.signalName = "changed"
        spy.clear()
        field.activated(0)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "CASH")
        compare(field.displayText, "Cheque", "the view model decides the value")
        field.value = "CASH"
        compare(field.displayText, "Cash")
    }

    // What the field shows is what a save sends: nothing chosen shows nothing, also when the
    // entries arrive after the field (the code lists load while the form opens), and a value
    // set once they are there shows that value.
    function test_dropdownShowsOnlyTheChosenValueWhenItsEntriesArriveLate_data() {
        return [
            { tag: "nothing chosen", value: null, shown: "", index: -1 },
            { tag: "chosen before the entries", value: "CHEQUE", shown: "Cheque", index: 2 },
        ]
    }
    function test_dropdownShowsOnlyTheChosenValueWhenItsEntriesArriveLate(data) {
        const field = createTemporaryObject(dropdown, testCase, { items: [], value: data.value })
        compare(field.displayText, "")
        field.items = testCase.methods
        wait(0)
        compare(field.displayText, data.shown)
        compare(field.currentIndex, data.index)
        field.value = "MPESA"
        compare(field.displayText, "M-Pesa")
        compare(field.currentIndex, 1)
        field.value = null
        compare(field.displayText, "")
        compare(field.currentIndex, -1)
    }

    function test_dropdownMenuOpensWithOneLineEntries() {
        const field = createTemporaryObject(dropdown, testCase, { items: [{ label: "A very long fund name that cannot fit in the menu at all, not even close", key: 1 }] })
        mouseClick(field)
        tryCompare(field.popup, "opened", true)
        compare(field.popup.background.children[1].radius, 16)
        field.popup.close()
        tryCompare(field.popup, "visible", false)
    }

    function test_saveBarBusyShowsTheSpinnerAndTakesNoTap() {
        let presses = 0
        const bar = createTemporaryObject(saveBar, testCase, { press: function() { ++presses } })
        const button = findChild(bar, "saveButton")
        mouseClick(button)
        compare(presses, 1)
        bar.busy = true
        verify(!button.enabled)
        tryCompare(findChild(bar, "saveSpinner"), "opacity", 1, 1000)
        tryCompare(findChild(bar, "saveLabel"), "opacity", 0, 1000)
        compare(findChild(bar, "saveSpinner").size, 22)
        compare(findChild(bar, "saveSpinner").stroke, 2.5)
        mouseClick(button)
        compare(presses, 1)
        bar.busy = false
        tryCompare(findChild(bar, "saveLabel"), "opacity", 1, 1000)

        const idle = createTemporaryObject(saveBar, testCase)
        verify(!findChild(idle, "saveButton").enabled, "no press, no button")
    }

    function test_formSectionStretchesItsFields() {
        const s = createTemporaryObject(section, testCase)
        const field = findAll(s, function(i) { return i.label === "First name *" })[0]
        compare(field.width, 400 - 32)
        compare(s.implicitHeight, s.children[0].height + 16)
    }

    function test_textFieldShowsErrorUnderTheFrame() {
        const field = createTemporaryObject(textField, testCase)
        const plain = field.implicitHeight
        field.errorText = "Enter the visitor's name"
        verify(field.implicitHeight > plain)
        compare(field.background.errorText, "Enter the visitor's name")
        // The frame keeps its height; the line goes under it.
        compare(field.background.frameHeight, plain)
    }

    function test_menuWithoutActionsShowsNothing() {
        const m = createTemporaryObject(menu, testCase)
        verify(!m.visible)
        compare(m.implicitWidth, 0)
    }

    function test_deleteOnlyMenuHasOneRedEntry() {
        let removed = 0
        const m = createTemporaryObject(menu, testCase, { remove: function() { ++removed } })
        verify(m.visible)
        mouseClick(findChild(m, "menuButton"))
        tryCompare(m, "opened", true)
        const popup = findChild(m, "editDeleteMenu")
        const edit = findChild(popup.contentItem, "editEntry")
        const del = findChild(popup.contentItem, "deleteEntry")
        verify(!edit.visible)
        verify(del.visible)
        compare(del.text, "Delete")
        compare(del.tint, Theme.error)
        compare(del.height, 48)
        mouseClick(del)
        compare(removed, 1)
        tryCompare(m, "opened", false)
    }

    function test_editAndDeleteMenu() {
        let edits = 0
        const m = createTemporaryObject(menu, testCase, { edit: function() { ++edits }, remove: function() {}, editLabel: "Edit draft" })
        m.open()
        tryCompare(m, "opened", true)
        const popup = findChild(m, "editDeleteMenu")
        const edit = findChild(popup.contentItem, "editEntry")
        verify(edit.visible)
        compare(edit.text, "Edit draft")
        mouseClick(edit)
        compare(edits, 1)
    }

    // Every entry lies inside its menu, however long its text; Escape closes the menu.
    function test_menuIsAsWideAsItsWidestEntry() {
        const m = createTemporaryObject(menu, testCase, { x: 600, edit: function() {}, remove: function() {}, editLabel: "Edit this member's details and notes" })
        m.open()
        const popup = findChild(m, "editDeleteMenu")
        tryCompare(popup, "opened", true)
        for (const name of ["editEntry", "deleteEntry"]) {
            const entry = findChild(popup.contentItem, name)
            verify(entry.implicitWidth <= popup.width, entry.text + " " + entry.implicitWidth + " > " + popup.width)
            compare(entry.width, popup.availableWidth)
            const label = findAll(entry, function (i) { return i.text === entry.text && i.contentWidth !== undefined })[0]
            const right = label.mapToItem(popup.contentItem, label.contentWidth, 0).x
            verify(right <= popup.availableWidth, entry.text + " ends at " + right)
        }
        keyClick(Qt.Key_Escape)
        tryCompare(popup, "visible", false)
    }

    // The menu button's tooltip sits where the menu opens: it goes while the menu is open.
    function test_menuButtonTooltipGivesWayToTheMenu() {
        const m = createTemporaryObject(menu, testCase, { edit: function() {}, remove: function() {} })
        const button = findChild(m, "menuButton")
        mouseMove(button)
        const tip = button.ToolTip.toolTip
        tryVerify(() => tip.visible && tip.text === "Show menu", 2000)
        mouseClick(button)
        tryCompare(m, "opened", true)
        tryVerify(() => !tip.visible, 1000)
        keyClick(Qt.Key_Escape)
        tryCompare(m, "opened", false)
    }

    function test_segmentedButtonChoosesOne() {
        const s = createTemporaryObject(segmented, testCase)
        spy.target = s
        spy.signalName = "selected"
        spy.clear()
        const segments = findAll(s, function(i) { return i.chosen !== undefined })
        compare(segments.length, 3)
        verify(segments[0].chosen, "no value selects the segment without a key")
        mouseClick(segments[2])
        compare(spy.signalArguments[0][0], "DEVOTIONAL")
        s.value = "DEVOTIONAL"
        verify(segments[2].chosen)
        verify(!segments[0].chosen)
        compare(segments[0].width, segments[2].width)
    }

    function test_chipRetapClicksAgain() {
        const c = createTemporaryObject(chip, testCase, { selected: true })
        spy.target = c
        spy.signalName = "clicked"
        spy.clear()
        mouseClick(c)
        mouseClick(c)
        compare(spy.count, 2)
    }

    function findAll(item, test) {
        let found = []
        if (!item)
            return found
        if (test(item))
            found.push(item)
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i)
            found = found.concat(findAll(kids[i], test))
        return found
    }
}
