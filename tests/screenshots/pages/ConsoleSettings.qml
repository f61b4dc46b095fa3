import QtQuick
import Solvendara

// The two sign-up switches.
ScopePage {
    who: "operator"
    screen: PlatformScreen { context: testKit.contextFor("PlatformScreen") }
    prepare: (page) => page.model.currentTab = 2
}
