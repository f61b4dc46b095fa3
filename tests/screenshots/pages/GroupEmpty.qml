import QtQuick
import Solvendara

ScreenData {
    options: ({ rights: { canViewMembers: true }, groupMembers: "empty" })
    page: Component { GroupDetailScreen { context: screenData.contextFor("GroupDetailScreen") } }
    tab: 0
    route: ({ arguments: { id: "8", name: "KILIMANI CELL" } })
}
