import QtQuick
import Solvendara

// The upload sheet after a first press with nothing filled in, for a member's document.
DemoStage {
    id: stage
    screen: Component {
        Rectangle {
            color: Theme.background
            DocumentFormViewModel { id: form; context: testKit.contextFor("DocumentsScreen") }
            DocumentSheet {
                id: sheet
                model: form
                Component.onCompleted: {
                    form.forMember = true
                    form.save()
                    open()
                }
            }
        }
    }
}
