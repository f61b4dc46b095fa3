import QtQuick
import Solvendara

ScreenData {
    options: ({ rights: { canViewMembers: true }, dashboard: "noGiving" })
    page: Component { HomePage { context: screenData.contextFor("HomeScreen") } }
    tab: 0
}
