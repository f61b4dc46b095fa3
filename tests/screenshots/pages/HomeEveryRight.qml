import QtQuick
import Solvendara

ScreenData {
    options: ({ rights: { canViewMembers: true, canViewGiving: true, canRecordGiving: true, canEditMembers: true, canManageGroups: true, canRecordAttendance: true } })
    page: Component { HomeScreen { context: screenData.contextFor("HomeScreen") } }
    tab: 0
}
