import QtQuick
import Solvendara

ScreenData {
    options: ({ rights: { canViewMembers: true, canViewGiving: true, canRecordGiving: true, canEditMembers: true, canManageGroups: true, canRecordAttendance: true } })
    page: Component { CommunityScreen { context: screenData.contextFor("CommunityScreen") } }
    tab: 1
}
