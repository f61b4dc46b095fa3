import QtQuick
import QtTest
import Solvendara

// The save dialog of the window's DialogHost as Qt Quick's own file dialog shows it (the test
// platform offers no dialog of its own): it opens in the folder left last, with the suggested
// name ready to save under a button that says so, keeps a typed name across folders, and
// answers every way it closes.
TestCase {
    id: testCase
    name: "FileDialogs"
    width: 900
    height: 700
    visible: true
    when: windowShown

    Component { id: dialogHost; DialogHost {} }
    SignalSpy { id: answered; signalName: "answered" }

    // What the last request answered, read as it answers: it goes right after.
    property var answer
    property bool failed
    Connections {
        id: watcher
        target: null
        function onAnswered(value) {
            testCase.answer = value
            testCase.failed = watcher.target.failed
        }
    }
    // folder/old.xlsx and folder/sub/
    property url folder
    property url subfolder

    function initTestCase() {
        // Opening a dialog whose files do not load would end the run (tst_qml_module says why).
        const errors = moduleFiles.loadErrors(":/qt-project.org/imports/QtQuick/Dialogs/quickimpl/qml", false)
        if (errors !== "")
            fail("Qt Quick Dialogs cannot build its file dialog:\n" + errors)
        const old = testKit.writeFile("saves/old.xlsx", "old")
        testKit.writeFile("saves/sub/keep.txt", "x")
        folder = old.toString().replace(/\/old\.xlsx$/, "")
        subfolder = folder + "/sub"
    }

    function shown(root, test) {
        if (!root)
            return null
        if (root.visible && test(root))
            return root
        for (let i = 0; i < root.children.length; ++i) {
            const found = shown(root.children[i], test)
            if (found)
                return found
        }
        return null
    }
    function nameField() { return shown(testCase.Window.window.contentItem, o => o.objectName === "fileNameTextField") }
    function button(text) { return shown(testCase.Window.window.contentItem, o => o.text === text && o.clicked !== undefined && o.flat !== undefined) }
    function entry(url) { return shown(testCase.Window.window.contentItem, o => o.objectName.startsWith("fileDialogDelegate") && String(o.file) === String(url)) }

    function ask(name) {
        const host = createTemporaryObject(dialogHost, testCase)
        const request = Dialogs.post("save", "Save " + name, "", name)
        watch(request)
        tryVerify(() => nameField() !== null, 5000, "the dialog is shown")
        return { host: host, request: request, dialog: findChild(host, "saveDialog") }
    }

    function watch(request) {
        answered.clear()
        answered.target = request
        answer = undefined
        failed = false
        watcher.target = request
    }

    function typeName(text) {
        const field = nameField()
        mouseClick(field)
        field.selectAll()
        for (const c of text)
            keyClick(c)
    }

    function test_opensWhereTheLastSaveWasLeftReadyToSave() {
        Dialogs.leftFolder("save", folder)
        const s = ask("contributions-2026-03-05.xlsx")
        tryVerify(() => entry(folder + "/old.xlsx") !== null, 5000, "it shows the folder left last")
        compare(nameField().text, "contributions-2026-03-05.xlsx")
        const save = button("Save")
        verify(save, "the button says Save")
        verify(save.enabled, "ready without Enter")
        mouseClick(save)
        tryCompare(answered, "count", 1)
        compare(String(answer), folder + "/contributions-2026-03-05.xlsx")
        verify(!s.host.busy)
    }

    function test_aTypedNameCountsAtOnceAndStaysInAnotherFolder() {
        Dialogs.leftFolder("save", folder)
        const s = ask("members-2026-03-05.xlsx")
        typeName("giving.xlsx")
        verify(button("Save").enabled)
        // The folder is listed on a thread of its own.
        tryVerify(() => entry(subfolder) !== null)
        mouseDoubleClickSequence(entry(subfolder))
        tryCompare(s.dialog, "currentFolder", subfolder)
        compare(nameField().text, "giving.xlsx")
        verify(button("Save").enabled)
        mouseClick(button("Save"))
        tryCompare(answered, "count", 1)
        compare(String(answer), subfolder + "/giving.xlsx")
        compare(String(Dialogs.startFolder("save")), String(subfolder), "the next save opens there")
    }

    function test_aFilePickedInTheListGivesItsName() {
        Dialogs.leftFolder("save", folder)
        const s = ask("members-2026-03-05.xlsx")
        tryVerify(() => entry(folder + "/old.xlsx") !== null)
        mouseClick(entry(folder + "/old.xlsx"))
        compare(nameField().text, "old.xlsx")
        mouseClick(button("Save"))
        tryCompare(answered, "count", 1)
        compare(String(answer), folder + "/old.xlsx")
    }

    function test_enterInTheNameSaves_data() {
        return [
            { tag: "Return", key: Qt.Key_Return, modifiers: Qt.NoModifier },
            { tag: "KeypadEnter", key: Qt.Key_Enter, modifiers: Qt.KeypadModifier },
        ]
    }
    function test_enterInTheNameSaves(data) {
        Dialogs.leftFolder("save", folder)
        ask("members-2026-03-05.xlsx")
        typeName("register.xlsx")
        verify(nameField().activeFocus)
        keyClick(data.key, data.modifiers)
        tryCompare(answered, "count", 1)
        compare(String(answer), folder + "/register.xlsx")
    }

    function test_anEmptyNameCannotBeSaved() {
        Dialogs.leftFolder("save", folder)
        ask("members.xlsx")
        verify(button("Save").enabled)
        typeName("")
        keyClick(Qt.Key_Delete)
        compare(nameField().text, "")
        verify(!button("Save").enabled)
        keyClick(Qt.Key_Return)
        wait(50)
        compare(answered.count, 0, "Enter saves nothing without a name")
        verify(nameField() !== null)
    }

    function test_cancelAnswersNoneAndFreesTheHost_data() {
        return [
            { tag: "Cancel", how: "cancel" },
            { tag: "Escape", how: "escape" },
        ]
    }
    function test_cancelAnswersNoneAndFreesTheHost(data) {
        Dialogs.leftFolder("save", folder)
        const s = ask("members.xlsx")
        if (data.how === "cancel")
            mouseClick(button("Cancel"))
        else
            keyClick(Qt.Key_Escape)
        tryCompare(answered, "count", 1)
        verify(!answer)
        verify(!failed)
        tryVerify(() => !s.host.busy)
        // The next question is shown.
        Dialogs.post("confirmDelete", "Delete draft?", "Draft 7 will be deleted.", "")
        tryCompare(findChild(s.host, "confirmDeleteDialog"), "opened", true)
        findChild(s.host, "confirmDeleteDialog").close()
    }

    function test_aHostThatGoesTakesItsDialogAlong() {
        const s = ask("members.xlsx")
        s.host.destroy()
        tryCompare(answered, "count", 1)
        verify(!answer)
        tryVerify(() => nameField() === null, 5000, "no dialog is left on screen")
    }

    function test_aDialogThatCannotBeShownFails() {
        // Without a window there is nowhere to show it.
        const host = createTemporaryObject(dialogHost, null)
        watch(Dialogs.post("save", "Save members.xlsx", "", "members.xlsx"))
        tryCompare(answered, "count", 1)
        verify(failed)
        verify(!host.busy)
    }
}
