import QtQuick
import Solvendara

ScreenData {
    options: ({ rights: { canViewMembers: true, canViewGiving: true, canRecordGiving: true, canEditMembers: true, canManageGroups: true, canRecordAttendance: true }, dashboard: "failed" })
    page: Component { HomePage {} }
    tab: 0
}
