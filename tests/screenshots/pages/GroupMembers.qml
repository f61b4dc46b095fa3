import QtQuick
import Solvendara

ScreenData {
    options: ({ rights: { canViewMembers: true, canViewGiving: true, canRecordGiving: true, canEditMembers: true, canManageGroups: true, canRecordAttendance: true } })
    page: Component { GroupDetailScreen { context: screenData.contextFor("GroupDetailScreen") } }
    tab: 0
    route: ({ arguments: { id: "2", name: "WOMEN" } })
}
