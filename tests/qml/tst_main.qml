import QtQuick
import QtTest

TestCase {
    name: "MainWindow"

    function test_title() {
        const component = Qt.createComponent("qrc:/Solvendara/ui/app/qml/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        const window = component.createObject(null)
        verify(window !== null)
        compare(window.title, "Solvendara: Offerdane")
        window.destroy()
    }
}
