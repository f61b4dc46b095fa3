import QtQuick
import QtTest
import Solvendara

// The module as a fresh machine starts it: every QML file loads with the modules installed,
// and every file dialog opens. A missing package fails here, by name.
TestCase {
    id: testCase
    name: "QmlModule"
    width: 1000
    height: 800
    visible: true
    when: windowShown

    // Qt Quick Dialogs builds its own file dialog (where the desktop offers none) from QML
    // files of its own, loaded only when a dialog opens; Qt 6.4 crashes when one of them
    // cannot load. Its style folders load only through its module, so the shared files are
    // loaded here: they import every module the style files add to the application's.
    readonly property string dialogFiles: ":/qt-project.org/imports/QtQuick/Dialogs/quickimpl/qml"

    Component { id: importComponent; ImportScreen { width: 1000; height: 800; context: testKit.contextFor("ImportScreen") } }
    Component { id: sermonFormComponent; SermonFormScreen { width: 1000; height: 800; context: testKit.contextFor("SermonFormScreen") } }
    Component { id: documentSheetComponent; DocumentSheet {} }
    Component { id: dialogHost; DialogHost {} }

    function initTestCase() {
        testKit.scopeSignInDemo(0)
        // Opening a dialog whose files do not load would end the run before any report.
        const errors = moduleFiles.loadErrors(dialogFiles, false)
        if (errors !== "")
            fail("Qt Quick Dialogs cannot build its file dialog:\n" + errors)
    }

    function test_everyFileLoads() {
        verify(moduleFiles.qmlFiles().length > 100, "the module's files are found")
        compare(moduleFiles.loadErrors(), "")
    }

    function test_theDialogsOwnFilesLoad() {
        verify(moduleFiles.qmlFiles(dialogFiles, false).length > 0, "Qt Quick Dialogs' own files are found")
        compare(moduleFiles.loadErrors(dialogFiles, false), "")
    }

    // QML reads a key its type lacks as undefined, without a word: a screen whose state is
    // compared to one would never show that part.
    function test_everyEnumKeyIsOneOfItsTypes() {
        const found = moduleFiles.checkEnumKeys()
        verify(found.checked > 0, "the screens' state keys are found")
        compare(found.unknown, [])
    }

    function test_anEnumKeyItsTypeLacksIsFound() {
        const found = moduleFiles.checkEnumKeys(
            "visible: vm.state === MembersViewModel.Rows\n" +
            "visible: vm.state === MembersViewModel.Row\n" +
            "visible: vm.state === MembersViewModel.State.Empty || vm.state === MembersViewModel.State.Data\n" +
            // A dashboard's states are its base's.
            "visible: vm.state === HomeViewModel.Data || vm.state === HomeViewModel.Rows\n" +
            "horizontalAlignment: Text.AlignHCenter; elide: Text.ElideNowhere\n")
        compare(found.checked, 6)
        compare(found.unknown, ["source:2: MembersViewModel.Row", "source:3: MembersViewModel.State.Data", "source:4: HomeViewModel.Rows"])
    }

    // So every file dialog is one of those opened below.
    function test_everyFileDialogIsTheApplicationsOwn() {
        compare(moduleFiles.filesContaining("import QtQuick.Dialogs"), ["qrc:/Solvendara/ui/widgets/AppFileDialog.qml"])
    }

    function shownList() {
        return findChild(testCase.Window.window.contentItem, "fileDialogListView")
    }

    function test_everyFileDialogOpens_data() {
        return [
            { tag: "import", component: importComponent, dialog: "importFileDialog", button: "chooseButton" },
            { tag: "sermon cover", component: sermonFormComponent, dialog: "coverFileDialog" },
            { tag: "document file", component: documentSheetComponent, dialog: "documentFileDialog" },
            { tag: "save", component: dialogHost, dialog: "saveDialog" },
        ]
    }
    function test_everyFileDialogOpens(data) {
        const page = createTemporaryObject(data.component, testCase)
        const dialog = findChild(page, data.dialog)
        verify(dialog, data.dialog)
        if (data.button)
            mouseClick(findChild(page, data.button))
        else if (data.tag === "save")
            Dialogs.post("save", "Save members.xlsx", "", "members.xlsx")
        else
            dialog.ask()
        tryVerify(() => dialog.visible, 5000, "the dialog is shown")
        tryVerify(() => shownList() && shownList().visible, 5000, "Qt Quick's file dialog is built")
        dialog.reject()
        tryVerify(() => !dialog.visible)
        if (data.button)
            verify(findChild(page, data.button).enabled, "the button stays usable")
    }
}
