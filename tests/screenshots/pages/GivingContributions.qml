import QtQuick
import Solvendara

DemoChurchScreen {
    route: ({ screen: "GivingScreen", arguments: {} })
    screen: Component { GivingPage { context: testKit.contextFor("GivingScreen") } }
}
