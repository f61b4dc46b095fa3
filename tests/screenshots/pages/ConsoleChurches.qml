import QtQuick
import Solvendara

// Every church of the service; Hope Fellowship is suspended.
ScopePage {
    who: "operator"
    screen: PlatformScreen { context: testKit.contextFor("PlatformScreen") }
    prepare: (page) => page.model.currentTab = 1
}
