import QtQuick
import Solvendara

// The demo's first sermon, with its video and notes.
DemoStage {
    screen: Component { SermonDetailScreen { context: testKit.contextFor("SermonDetailScreen"); route: ({ arguments: { id: "1" } }) } }
}
