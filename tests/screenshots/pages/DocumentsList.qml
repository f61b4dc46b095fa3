import QtQuick
import Solvendara

DemoStage {
    screen: Component { DocumentsScreen { context: testKit.contextFor("DocumentsScreen") } }
}
