import QtQuick
import Solvendara

ScreenData {
    options: ({ rights: { canViewMembers: true }, dashboard: "noGiving" })
    page: Component { HomePage {} }
    tab: 0
}
