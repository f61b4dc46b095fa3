import QtQuick
import Solvendara

// The registration after "Create my church" with the fields empty.
RegisterChurchScreen {
    context: testKit.contextFor("RegisterChurchScreen")
    Component.onCompleted: model.submit()
}
