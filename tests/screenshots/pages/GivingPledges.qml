import QtQuick
import Solvendara

DemoChurchScreen {
    route: ({ screen: "GivingScreen", arguments: {} })
    screen: Component { GivingPage { context: testKit.contextFor("GivingScreen") } }
    onReady: item => item.currentTab = 1
}
