import QtQuick
import Solvendara

// The sample church's users on its server: the treasurer's account is inactive, locked and
// linked to a member.
ScopePage {
    who: "server"
    screen: UsersScreen { context: testKit.contextFor("UsersScreen") }
}
