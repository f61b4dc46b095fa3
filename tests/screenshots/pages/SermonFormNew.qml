import QtQuick
import Solvendara

DemoStage {
    screen: Component { SermonFormScreen { context: testKit.contextFor("SermonFormScreen") } }
}
