import QtQuick
import QtQuick.Controls
import QtTest
import Solvendara

TestCase {
    id: testCase
    name: "RouterView"
    width: 900
    height: 700
    visible: true
    when: windowShown

    Component {
        id: viewComponent
        RouterView {
            width: 900
            height: 700
        }
    }

    property var view: null

    function init() {
        testKit.restore()
        view = createTemporaryObject(viewComponent, testCase)
        verify(view !== null)
    }

    function settle() {
        tryVerify(() => !view.busy, 2000)
    }

    function textIn(item, text) {
        if (item.text === text)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = textIn(item.children[i], text)
            if (found)
                return found
        }
        return null
    }

    function test_startsOnTheSplashThenSignIn() {
        compare(view.objectName, "root")
        compare(view.depth, 1)
        compare(view.currentItem.route.screen, "SplashScreen")
        testKit.signOut()
        settle()
        compare(view.depth, 1)
        compare(view.currentItem.route.path, "/login")
        const demo = findChild(view.currentItem, "explore-demo")
        verify(demo !== null && demo.visible)
        compare(demo.text, "Explore the demo church")
        tryVerify(() => testKit.accountRestored())
        mouseClick(demo)
        tryVerify(() => testKit.accountSignedIn())
        testKit.accountSignOut()
        tryVerify(() => !testKit.accountSignedIn())
    }

    function test_pagesOverTheShellWithAWayBack() {
        testKit.signIn({ canViewMembers: true, canEditMembers: true, canViewGiving: true })
        settle()
        compare(view.depth, 1)
        verify(view.currentItem.model !== undefined)  // the shell

        Router.push(Routes.member(5))
        settle()
        compare(view.depth, 2)
        compare(view.currentItem.route.arguments.id, 5)
        Router.pop()
        settle()
        compare(view.depth, 1)
        compare(Router.location, "/home")
    }

    // A page that replaced another keeps every page under it: each Back goes one page down,
    // the view's stack the same as the router's.
    function test_replacedPageGoesBackOnePageAPress_data() {
        return [
            { tag: "form over the shell", opened: ["/member/new"], replacement: Routes.member(5), under: "shell" },
            { tag: "form over a profile", opened: [Routes.member(5), "/contribution/new?member=5"], replacement: Routes.contribution(3), under: Routes.member(5) },
        ]
    }
    function test_replacedPageGoesBackOnePageAPress(data) {
        // The gift pages stand on the demo church's giving context.
        testKit.openDemoChurch()
        tryVerify(() => testKit.demoChurchReady(), 5000)
        testKit.signIn({ canViewMembers: true, canEditMembers: true, canViewGiving: true, canRecordGiving: true })
        settle()
        for (const location of data.opened) {
            Router.push(location)
            settle()
        }
        const depth = view.depth
        Router.replace(data.replacement)
        settle()
        compare(view.depth, depth)
        compare(view.depth, Router.depth)
        compare(view.currentItem.route.location, data.replacement)
        verify(view.get(0).model !== undefined, "the shell stays at the bottom")

        verify(Router.pop())
        settle()
        compare(view.depth, depth - 1)
        if (data.under === "shell")
            verify(view.currentItem.model !== undefined)
        else
            compare(view.currentItem.route.location, data.under)
    }

    // Every place and opacity the entering page passes through on its transition, frame by
    // frame: a sample at a fixed time misses the middle when a loaded machine skips frames.
    function transitionOf(push) {
        push()
        verify(view.busy)
        const item = view.currentItem
        const frames = []
        const record = () => frames.push({ x: item.x, y: item.y, opacity: item.opacity })
        item.xChanged.connect(record)
        item.yChanged.connect(record)
        item.opacityChanged.connect(record)
        settle()
        item.xChanged.disconnect(record)
        item.yChanged.disconnect(record)
        item.opacityChanged.disconnect(record)
        compare(item.x, 0)
        compare(item.y, 0)
        compare(item.opacity, 1)
        return frames
    }

    function shown(frames) {
        return JSON.stringify(frames.slice(0, 12))
    }

    function test_transitions() {
        testKit.scopeSignInDemo(0)  // the pages are handed the contexts of the kit's scope
        testKit.signIn({ canViewMembers: true, canEditMembers: true })
        settle()

        // Plain: fades in while moving in from 24 px to the right.
        let frames = transitionOf(() => Router.push("/documents"))
        verify(frames.some(f => f.x > 0 && f.x < 24 && f.opacity > 0 && f.opacity < 1), shown(frames))
        verify(frames.every(f => f.y === 0 && f.x >= 0 && f.x <= 24), shown(frames))

        // Modal: rises from 12% of the height while fading in.
        frames = transitionOf(() => Router.push("/member/new"))
        verify(frames.some(f => f.y > 0 && f.y < 0.12 * view.height && f.opacity > 0 && f.opacity < 1), shown(frames))
        verify(frames.every(f => f.x === 0 && f.y >= 0 && f.y <= 0.12 * view.height), shown(frames))

        // The modal goes back down on its pop.
        const form = view.currentItem
        let lowest = 0
        const down = () => { lowest = Math.max(lowest, form.y) }
        form.yChanged.connect(down)
        Router.pop()
        verify(view.busy)
        settle()
        verify(lowest > 0, "the form went down to " + lowest)
        compare(view.currentItem.route.path, "/documents")
        compare(view.currentItem.opacity, 1)
        compare(view.currentItem.x, 0)

        // Fade: the sign-in page fades in over the pages it replaces. It takes a moment to
        // build on a busy machine, so its fade is followed from the moment it is current.
        let faded = false
        const follow = () => {
            const page = view.currentItem
            if (page)
                page.opacityChanged.connect(() => { if (page.opacity > 0 && page.opacity < 1) faded = true })
        }
        view.currentItemChanged.connect(follow)
        testKit.signOut()
        verify(view.busy)
        tryVerify(() => view.currentItem && view.currentItem.route && view.currentItem.route.path === "/login", 5000)
        const login = view.currentItem
        settle()
        view.currentItemChanged.disconnect(follow)
        verify(faded, "the page fades in")
        compare(login.x, 0)
        compare(view.depth, 1)
        compare(login.route.path, "/login")
    }

    function test_splashComesWithoutTransition() {
        testKit.signOut()
        settle()
        testKit.restore()
        compare(view.busy, false)
        compare(view.currentItem.route.path, "/splash")
    }

    function test_notFound() {
        testKit.signIn({ canViewMembers: true })
        settle()
        Router.push("/member/12a")
        settle()
        compare(view.depth, 2)
        verify(textIn(view.currentItem, "Page not found") !== null)
        verify(textIn(view.currentItem, "This page does not exist.") !== null)
        const home = findChild(view.currentItem, "go-home")
        compare(home.text, "Go home")
        mouseClick(home)
        settle()
        compare(view.depth, 1)
        compare(Router.location, "/home")
    }

    Component {
        id: sheetComponent
        Rectangle {
            property string title
            color: "white"
        }
    }

    function test_routelessPagesAndResults() {
        testKit.signOut()
        settle()
        const handle = Router.pushPage(sheetComponent, { title: "Register your church" })
        settle()
        compare(view.depth, 2)
        compare(view.currentItem.title, "Register your church")
        let result = undefined
        handle.closed.connect(r => result = r)
        Router.pop("registered")
        settle()
        compare(result, "registered")
        compare(view.depth, 1)
    }

    function test_viewStartedLateShowsTheWholeStack() {
        testKit.scopeSignInDemo(0)  // the pages are handed the contexts of the kit's scope
        testKit.signIn({ canViewMembers: true })
        Router.push("/sermons")
        Router.push("/sermons/3")
        settle()
        const late = createTemporaryObject(viewComponent, testCase)
        compare(late.depth, 3)
        compare(late.currentItem.route.path, "/sermons/3")
        compare(late.busy, false)
    }

    Component {
        id: screensComponent
        Screens {}
    }

    // Each screen is read from its file when first wanted: a file moved or misspelt shows up
    // here rather than as an empty page in the running application.
    function test_everyScreenLoadsFromItsFile() {
        const screens = createTemporaryObject(screensComponent, testCase)
        const names = Object.keys(screens.files)
        verify(names.indexOf("AppShell") >= 0 && names.indexOf("HomeScreen") >= 0, "the shell and its branches are listed")
        for (const name of names) {
            const component = screens.component(name, null)
            verify(component !== null, name)
            compare(component.status, Component.Ready, name + ": " + component.errorString())
        }
        compare(screens.component("NoSuchScreen", sheetComponent), sheetComponent)
    }

    // A screen read ahead in the background is the one a page is made from, finished at
    // once when a page is wanted before the read is done.
    function test_backgroundReadIsFinishedWhenAPageIsWanted() {
        const screens = createTemporaryObject(screensComponent, testCase)
        screens.preload(["DataScreen", "NoSuchScreen"])
        const component = screens.component("DataScreen", null)
        compare(component.status, Component.Ready, component.errorString())
        verify(screens.component("DataScreen", null) === component, "made once")
    }
}
