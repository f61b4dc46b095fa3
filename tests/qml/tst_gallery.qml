import QtQuick
import QtTest
import Solvendara

// Every page of the controls' gallery loads in both themes; the run fails on any QML
// warning they cause.
TestCase {
    id: testCase
    name: "Gallery"
    width: 1200
    height: 1000
    visible: true
    when: windowShown

    function cleanup() {
        Theme.mode = "light"
    }

    function test_pages_data() {
        const pages = ["Buttons", "Display", "Forms", "Menu", "DeleteDialog", "ShareSheet", "DatePickerPage", "Collapsing"]
        let rows = []
        for (const page of pages) {
            rows.push({ tag: page + " light", page: page, mode: "light" })
            rows.push({ tag: page + " dark", page: page, mode: "dark" })
        }
        return rows
    }

    function test_pages(data) {
        Theme.mode = data.mode
        const component = Qt.createComponent(Qt.resolvedUrl("gallery/" + data.page + ".qml"))
        compare(component.status, Component.Ready, component.errorString())
        const page = createTemporaryObject(component, testCase)
        verify(page)
        wait(400)
    }
}
