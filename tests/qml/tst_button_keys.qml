import QtQuick
import QtQuick.Controls
import QtTest
import Solvendara

// Return and the keypad's Enter press the focused button, entry, tab, chip or row as Space
// does; a text field and a dialog get Enter as their own.
TestCase {
    id: testCase
    name: "ButtonKeys"
    width: 600
    height: 500
    visible: true
    when: windowShown

    ButtonKeys { id: keys }

    Component { id: filled; FilledButton { text: "Save member" } }
    Component { id: textButton; TextButton { text: "Skip tour" } }
    Component { id: iconButton; IconButton { iconName: "close" } }
    Component { id: fab; Fab { iconName: "add"; text: "Record gift" } }
    Component { id: chip; ChoiceChip { text: "Visitors" } }
    Component { id: destination; NavigationDestination { label: "Giving"; iconName: "volunteer_activism" } }
    Component { id: listTile; ListTile { width: 300; text: "Sermons" } }
    Component { id: contributionTile; ContributionTile { width: 300 } }
    Component { id: menuEntry; MenuEntry { text: "Delete" } }
    Component { id: dateField; DateField { width: 300; label: "Date of birth *" } }
    Component { id: field; AppTextField { width: 300; label: "First name *" } }
    Component {
        id: dialog
        AppDialog {
            id: d
            title: "Post this contribution?"
            defaultButton: confirm
            property int cancelled: 0
            property int confirmed: 0
            actions: [
                TextButton { objectName: "cancel"; text: "Cancel"; onClicked: d.cancelled++ },
                FilledButton { id: confirm; objectName: "confirm"; text: "Post"; onClicked: d.confirmed++ }
            ]
        }
    }

    SignalSpy { id: spy }

    function init() {
        keys.window = testCase.Window.window
        spy.target = null
        spy.signalName = ""
        spy.clear()
    }

    function test_enterPressesTheFocusedButton_data() {
        return [
            { tag: "FilledButton", component: filled, signal: "clicked" },
            { tag: "TextButton", component: textButton, signal: "clicked" },
            { tag: "IconButton", component: iconButton, signal: "clicked" },
            { tag: "Fab", component: fab, signal: "clicked" },
            { tag: "ChoiceChip", component: chip, signal: "clicked" },
            { tag: "NavigationDestination", component: destination, signal: "clicked" },
            { tag: "ListTile", component: listTile, signal: "clicked" },
            { tag: "ContributionTile", component: contributionTile, signal: "clicked" },
            { tag: "MenuEntry", component: menuEntry, signal: "clicked" },
            { tag: "DateField", component: dateField, signal: "tapped" },
        ]
    }
    function test_enterPressesTheFocusedButton(data) {
        const button = createTemporaryObject(data.component, testCase)
        button.forceActiveFocus(Qt.TabFocusReason)
        verify(button.activeFocus)
        spy.target = button
        spy.signalName = data.signal
        keyPress(Qt.Key_Return)
        verify(button.pressed, "the button looks pressed while the key is down")
        compare(spy.count, 0, "it clicks on the release, as with Space")
        keyRelease(Qt.Key_Return)
        compare(spy.count, 1)
        keyClick(Qt.Key_Enter, Qt.KeypadModifier)
        compare(spy.count, 2)
        keyClick(Qt.Key_Space)
        compare(spy.count, 3)
        // A modifier makes it another key.
        keyClick(Qt.Key_Return, Qt.ControlModifier)
        compare(spy.count, 3)
    }

    function test_aDisabledButtonTakesNoEnter() {
        const button = createTemporaryObject(filled, testCase)
        button.forceActiveFocus(Qt.TabFocusReason)
        button.enabled = false
        spy.target = button
        spy.signalName = "clicked"
        keyClick(Qt.Key_Return)
        compare(spy.count, 0)
    }

    function test_aTextFieldKeepsItsEnter() {
        const input = createTemporaryObject(field, testCase)
        input.forceActiveFocus()
        spy.target = input
        spy.signalName = "accepted"
        keyClick(Qt.Key_Return)
        compare(spy.count, 1)
    }

    function test_enterInADialogPressesItsDefaultButton() {
        const d = createTemporaryObject(dialog, testCase)
        d.open()
        tryCompare(d, "opened", true)
        keyClick(Qt.Key_Return)
        compare(d.confirmed, 1)
        compare(d.cancelled, 0)
        keyClick(Qt.Key_Enter, Qt.KeypadModifier)
        compare(d.confirmed, 2)
        // A focused button is pressed itself.
        findChild(d.footer, "cancel").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        compare(d.cancelled, 1)
        compare(d.confirmed, 2)
    }
}
