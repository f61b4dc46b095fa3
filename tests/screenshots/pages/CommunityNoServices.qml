import QtQuick
import Solvendara

ScreenData {
    options: ({ rights: { canViewMembers: true }, services: "empty" })
    page: Component { CommunityScreen { context: screenData.contextFor("CommunityScreen") } }
    tab: 1
}
