import QtQuick
import Solvendara

DemoChurchScreen {
    route: ({ screen: "GivingScreen", arguments: {} })
    screen: Component { GivingPage {} }
    onReady: item => item.currentTab = 1
}
