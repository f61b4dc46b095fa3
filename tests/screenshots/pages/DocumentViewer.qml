import QtQuick
import Solvendara

// The viewer over the sample document found by `search` (its title).
DemoStage {
    id: stage
    property string search: ""
    screen: Component {
        Item {
            DocumentsListModel {
                id: list
                Component.onCompleted: submitSearch(stage.search)
            }
            Loader {
                anchors.fill: parent
                active: list.state === DocumentsListModel.List
                sourceComponent: DocumentViewerScreen { document: list.documentAt(0) }
            }
        }
    }
}
