import QtQuick
import Solvendara

// The sermons of the demo church, a draft and a video among them.
DemoStage {
    screen: Component { SermonsScreen { context: testKit.contextFor("SermonsScreen") } }
}
