import QtQuick
import Solvendara

// Editing the sample sermon that has a cover.
DemoStage {
    screen: Component { SermonFormScreen { context: testKit.contextFor("SermonFormScreen"); route: ({ arguments: { id: "7" } }) } }
}
