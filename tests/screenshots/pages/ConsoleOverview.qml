import QtQuick
import Solvendara

// The operator console's counts and largest churches.
ScopePage {
    who: "operator"
    screen: PlatformScreen { context: testKit.contextFor("PlatformScreen") }
}
