import QtQuick
import Solvendara

DemoChurchScreen {
    route: ({ screen: "GivingScreen", arguments: {} })
    screen: Component { GivingScreen { context: testKit.contextFor("GivingScreen") } }
}
