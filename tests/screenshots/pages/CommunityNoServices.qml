import QtQuick
import Solvendara

ScreenData {
    options: ({ rights: { canViewMembers: true }, services: "empty" })
    page: Component { CommunityPage {} }
    tab: 1
}
