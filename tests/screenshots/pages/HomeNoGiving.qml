import QtQuick
import Solvendara

ScreenData {
    options: ({ rights: { canViewMembers: true }, dashboard: "noGiving" })
    page: Component { HomeScreen { context: screenData.contextFor("HomeScreen") } }
    tab: 0
}
