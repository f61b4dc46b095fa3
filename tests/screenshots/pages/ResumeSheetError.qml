import QtQuick
import Solvendara
import SolvendaraTest

// The resume sheet after a refused password.
Rectangle {
    id: root

    color: Theme.background

    DataTestScope { id: scope }

    // Made once signed in: the sheet's text names the signed-in user.
    Component { id: sheetComponent; ResumeSyncSheet {} }
    Timer {
        interval: 20
        repeat: true
        running: true
        property int step: 0
        onTriggered: {
            if (step === 0 && scope.restored) {
                scope.signInLocal()
                step = 1
            } else if (step === 1 && scope.connected) {
                scope.endConnection()
                step = 2
            } else if (step === 2 && !scope.connected) {
                const sheet = sheetComponent.createObject(root, { model: scope.resumeSheetModel() })
                sheet.open()
                sheet.model.password = "Psalm23"
                sheet.model.resume()
                stop()
            }
        }
    }
}
