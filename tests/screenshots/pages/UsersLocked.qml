import QtQuick
import Solvendara

// A user who may not manage users.
ScopePage {
    who: "noRights"
    screen: UsersScreen { context: testKit.contextFor("UsersScreen") }
}
