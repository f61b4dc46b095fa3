import QtQuick
import Solvendara

// The demo's first sermon, with its video and notes.
DemoStage {
    screen: Component { SermonDetailScreen { route: ({ arguments: { id: "1" } }) } }
}
