import QtQuick
import Solvendara

// The viewer over the sample document found by `search` (its title).
DemoStage {
    id: stage
    property string search: ""
    screen: Component {
        Item {
            DocumentsViewModel {
                id: list
                context: testKit.contextFor("DocumentsScreen")
                Component.onCompleted: submitSearch(stage.search)
            }
            Loader {
                anchors.fill: parent
                active: list.state === DocumentsViewModel.List
                sourceComponent: DocumentViewerScreen { context: testKit.contextFor("DocumentsScreen"); document: list.documentAt(0) }
            }
        }
    }
}
