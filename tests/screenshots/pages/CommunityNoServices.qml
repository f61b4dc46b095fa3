import QtQuick
import Solvendara

ScreenData {
    options: ({ rights: { canViewMembers: true }, services: "empty" })
    page: Component { CommunityPage { context: screenData.contextFor("CommunityScreen") } }
    tab: 1
}
