import QtQuick
import QtQuick.Controls
import QtTest
import Solvendara

TestCase {
    id: testCase
    name: "CommunityAndHome"
    width: 1000
    height: 800
    visible: true
    when: windowShown

    readonly property var everyRight: ({ canViewMembers: true, canViewGiving: true, canRecordGiving: true, canEditMembers: true,
                                         canManageGroups: true, canRecordAttendance: true })

    Component { id: homeComponent; HomeScreen { width: 1000; height: 800 } }
    Component { id: communityComponent; CommunityScreen { width: 950; height: 800 } }
    Component { id: groupComponent; GroupDetailScreen { width: 800; height: 700 } }

    function test_homeLoadsOverTheDemoChurch() {
        screenData.setUp({ rights: everyRight })
        const page = createTemporaryObject(homeComponent, testCase, { context: screenData.contextFor("HomeScreen") })
        verify(page)
        tryCompare(page.model, "state", HomeViewModel.Data)
        compare(findChild(page, "firstName").text, "Ann")
        verify(findChild(page, "kpiCarousel").visible)
        verify(findChild(page, "givingTrend").visible)
        compare(page.model.quickActions.length, 5)
    }

    // The key figures hang over the header, not over the quick actions: the cards end 16
    // above the actions' card.
    function test_homeKeyFiguresLeaveTheQuickActionsClear() {
        screenData.setUp({ rights: everyRight })
        const page = createTemporaryObject(homeComponent, testCase, { context: screenData.contextFor("HomeScreen") })
        tryCompare(page.model, "state", HomeViewModel.Data)
        const kpis = findChild(page, "kpiCarousel")
        const actions = findChild(page, "quickActions")
        tryVerify(() => actions.opacity === 1, 2000)
        const kpiBottom = kpis.mapToItem(page, 0, kpis.height).y
        const actionsTop = actions.mapToItem(page, 0, 0).y
        compare(actionsTop - kpiBottom, 16)
        const header = findChild(page, "homeHeader")
        compare(kpis.mapToItem(page, 0, 0).y, header.mapToItem(page, 0, header.height).y - 46)
    }

    function test_homeStatesWhileLoadingAndFailed() {
        screenData.setUp({ rights: everyRight, dashboard: "loading" })
        const loading = createTemporaryObject(homeComponent, testCase, { context: screenData.contextFor("HomeScreen") })
        wait(20)
        compare(loading.model.state, HomeViewModel.Loading)
        verify(findChild(loading, "kpiSkeleton").visible)
        verify(findChild(loading, "homeSkeleton").visible)

        screenData.setUp({ rights: {}, dashboard: "failed" })
        const failed = createTemporaryObject(homeComponent, testCase, { context: screenData.contextFor("HomeScreen") })
        tryCompare(failed.model, "state", HomeViewModel.Error)
        verify(findChild(failed, "homeError").visible)
        verify(!findChild(failed, "kpiCarousel").visible)
    }

    function test_communityTabsLoad() {
        screenData.setUp({ rights: everyRight })
        const page = createTemporaryObject(communityComponent, testCase, { context: screenData.contextFor("CommunityScreen") })
        verify(page)
        verify(findChild(page, "addButton").visible)
        tryCompare(page.model, "groupsState", CommunityViewModel.Data)
        compare(page.model.servicesState, CommunityViewModel.Loading)  // not shown yet
        page.tabs.currentIndex = 1
        tryCompare(page.model, "servicesState", CommunityViewModel.Data)
        page.tabs.currentIndex = 2
        tryCompare(page.model, "insightsState", CommunityViewModel.Data)
        compare(page.model.insightKpis.length > 0, true)
    }

    function test_communityWithoutTheEditingRightHasNoAddMenu() {
        screenData.setUp({ rights: { canRecordAttendance: true, canManageGroups: true }, services: "empty" })
        const page = createTemporaryObject(communityComponent, testCase, { context: screenData.contextFor("CommunityScreen") })
        verify(!findChild(page, "addButton").visible)
        page.tabs.currentIndex = 1
        tryCompare(page.model, "servicesState", CommunityViewModel.Empty)
    }

    function test_groupDetailLoads() {
        screenData.setUp({ rights: everyRight })
        const page = createTemporaryObject(groupComponent, testCase, { context: screenData.contextFor("GroupDetailScreen"), route: { arguments: { id: "1", name: "MEN" } } })
        verify(page)
        compare(page.model.title, "Men")
        tryCompare(page.model, "state", GroupDetailViewModel.Data)
        verify(findChild(page, "addMemberButton").visible)
        verify(page.model.countText.endsWith(" members"))

        screenData.setUp({ rights: {}, groupMembers: "empty" })
        const empty = createTemporaryObject(groupComponent, testCase, { context: screenData.contextFor("GroupDetailScreen"), route: { arguments: { id: "2", name: "WOMEN" } } })
        tryCompare(empty.model, "state", GroupDetailViewModel.Empty)
        verify(!findChild(empty, "addMemberButton").visible)
    }
}
