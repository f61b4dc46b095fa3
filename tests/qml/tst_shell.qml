import QtQuick
import QtQuick.Controls
import QtTest
import Solvendara

TestCase {
    id: testCase
    name: "AppShell"
    width: 1000
    height: 700
    visible: true
    when: windowShown

    readonly property var allRights: ({ canViewMembers: true, canViewGiving: true })

    Component {
        id: shellComponent
        AppShell {
            height: 640
        }
    }

    // The kit's scope hands the branches' pages their contexts, as the window's router does.
    function initTestCase() {
        testKit.scopeSignInDemo(0)
        tryVerify(() => testKit.scopeSignedIn())
    }

    function init() {
        testKit.forgetTours()
        testKit.signIn(allRights)
    }

    function cleanup() {
        AppTour.finish()
        testKit.setThemeMode("light")
    }

    function destinations(nav) {
        const out = []
        for (const label of ["Home", "Members", "Giving", "Community", "Profile"]) {
            const d = findChild(nav, "destination-" + label)
            if (d && d.visible)
                out.push(label)
        }
        return out
    }

    function test_barBelow840RailFrom840() {
        const narrow = createTemporaryObject(shellComponent, testCase, { width: 839 })
        verify(!narrow.wide)
        const bar = findChild(narrow, "nav-bar")
        verify(bar.visible)
        verify(!findChild(narrow, "nav-rail").visible)
        compare(bar.height, 72)
        compare(bar.y + bar.height, narrow.height)
        compare(destinations(bar), ["Home", "Members", "Giving", "Community", "Profile"])
        compare(findChild(narrow, "branches").height, narrow.height - 72)

        const wide = createTemporaryObject(shellComponent, testCase, { width: 840 })
        verify(wide.wide)
        const rail = findChild(wide, "nav-rail")
        verify(rail.visible)
        verify(!findChild(wide, "nav-bar").visible)
        compare(rail.x, 0)
        compare(rail.height, wide.height)
        const branches = findChild(wide, "branches")
        compare(branches.x, rail.width + 1)  // the 1-px divider between
        // The group sits near the top: -0.85 between -1 (top) and 1 (bottom).
        const home = findChild(rail, "destination-Home")
        const top = home.mapToItem(rail, 0, 0).y
        verify(top > 0 && top < 0.1 * rail.height, "top " + top)
    }

    function test_destinationsFollowRights() {
        testKit.signIn({})
        const shell = createTemporaryObject(shellComponent, testCase, { width: 600 })
        compare(destinations(findChild(shell, "nav-bar")), ["Home", "Community", "Profile"])
        testKit.signIn({ canViewGiving: true })
        compare(destinations(findChild(shell, "nav-bar")), ["Home", "Giving", "Community", "Profile"])
    }

    function test_chooseSwitchesAndResets() {
        const shell = createTemporaryObject(shellComponent, testCase, { width: 600 })
        const bar = findChild(shell, "nav-bar")
        const branches = findChild(shell, "branches")
        const clicks = testKit.selectionClicks()
        mouseClick(findChild(bar, "destination-Community"))
        compare(Router.currentBranch, 3)
        compare(branches.currentIndex, 3)
        compare(bar.currentIndex, 3)
        compare(testKit.selectionClicks(), clicks + 1)
        verify(findChild(bar, "destination-Community").selected)

        // Every branch keeps its own page alive.
        const community = findChild(shell, "branch-3").currentItem
        mouseClick(findChild(bar, "destination-Giving"))
        compare(branches.currentIndex, 2)
        compare(findChild(shell, "branch-2").currentItem.route.screen, "GivingScreen")
        mouseClick(findChild(bar, "destination-Community"))
        compare(findChild(shell, "branch-3").currentItem, community)

        // The current destination again: its branch back to its first screen.
        let reset = -1
        const onReset = b => reset = b
        Router.branchReset.connect(onReset)
        mouseClick(findChild(bar, "destination-Community"))
        Router.branchReset.disconnect(onReset)
        compare(reset, 3)
    }

    function builtBranches(shell) {
        const out = []
        for (let b = 0; b < 5; ++b) {
            if (findChild(shell, "branch-" + b).depth > 0)
                out.push(b)
        }
        return out
    }

    // A branch's screen is made when the branch is first shown, then kept as it was left.
    function test_branchesMadeOnFirstShowing() {
        Router.go("/home")
        const shell = createTemporaryObject(shellComponent, testCase, { width: 600 })
        const bar = findChild(shell, "nav-bar")
        compare(builtBranches(shell), [0])
        const home = findChild(shell, "branch-0").currentItem
        compare(home.route.screen, "HomeScreen")

        mouseClick(findChild(bar, "destination-Giving"))
        compare(builtBranches(shell), [0, 2])
        const giving = findChild(shell, "branch-2").currentItem
        compare(giving.route.screen, "GivingScreen")
        giving.currentTab = 1

        mouseClick(findChild(bar, "destination-Home"))
        compare(findChild(shell, "branch-0").currentItem, home)
        mouseClick(findChild(bar, "destination-Giving"))
        compare(findChild(shell, "branch-2").currentItem, giving)
        compare(giving.currentTab, 1)
        compare(builtBranches(shell), [0, 2])

        // Tapping a branch never shown yet resets nothing and makes its screen once.
        mouseClick(findChild(bar, "destination-Profile"))
        compare(builtBranches(shell), [0, 2, 4])
        compare(findChild(shell, "branch-4").depth, 1)

        // A shell opened on another branch's path makes that branch alone.
        Router.go("/community")
        const other = createTemporaryObject(shellComponent, testCase, { width: 600 })
        compare(builtBranches(other), [3])
        compare(findChild(other, "branch-3").currentItem.route.screen, "CommunityScreen")
        Router.go("/home")
    }

    function test_hiddenBranchSelectsTheFirst() {
        testKit.signIn({ canViewMembers: true })
        Router.go("/members")
        const shell = createTemporaryObject(shellComponent, testCase, { width: 600 })
        compare(findChild(shell, "nav-bar").currentIndex, 1)
        testKit.signIn({})  // members now hidden: the redirect goes home
        compare(Router.location, "/home")
        compare(findChild(shell, "nav-bar").currentIndex, 0)
    }

    function test_themeChangeKeepsRouterAndStacks() {
        const component = Qt.createComponent("qrc:/Solvendara/ui/app/qml/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        const window = component.createObject(null)
        const root = findChild(window.contentItem, "root")
        Router.push("/documents")
        tryVerify(() => !root.busy, 2000)
        const page = root.currentItem
        const shell = root.get(0)
        const branch = findChild(shell, "branch-0").currentItem

        testKit.setThemeMode("dark")
        compare(Theme.mode, "dark")
        tryCompare(Theme, "fraction", 1, 2000)
        compare(root.currentItem, page)
        compare(root.get(0), shell)
        compare(findChild(shell, "branch-0").currentItem, branch)
        compare(Router.location, "/documents")
        testKit.setThemeMode("light")
        compare(Theme.mode, "light")
        // A window queued for deletion loses its script data at the next collection; the
        // fade back must not still be re-evaluating its bindings by then.
        tryCompare(Theme, "fraction", 0, 2000)
        window.destroy()
        wait(0)
    }
}
