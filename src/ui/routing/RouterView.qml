import QtQuick
import QtQuick.Controls
import Solvendara

// The root stack: mirrors the Router's pages, the navigation shell at the bottom once
// signed in, with each page kind's transition.
StackView {
    id: stack
    objectName: "root"

    property Router router: Router

    // The page kind of each item, bottom first, for the transition of its pop.
    property var kinds: []

    function componentFor(entry) {
        if (entry.kind === "shell")
            return screens.load("AppShell")
        if (entry.kind === "notFound")
            return notFoundPage
        if (entry.kind === "page")
            return entry.component
        return screens.component(entry.screen, placeholderPage)
    }

    function propertiesFor(entry) {
        if (entry.kind === "page")
            return entry.properties
        if (entry.kind === "shell") {
            const context = stack.router.contextFor("AppShell")
            return context ? { context: context } : {}
        }
        return screens.propertiesOf(entry, stack.router)
    }

    function use(kind) {
        const t = kind === "fade" ? fade : kind === "modal" ? modal : plain
        pushEnter = t.enter
        pushExit = t.under
        replaceEnter = t.enter
        replaceExit = t.under
        popEnter = t.reveal
        popExit = t.leave
    }

    // Keep the first `keep` pages and put `added` on top: the last one with its transition,
    // any under it at once.
    function apply(keep, added, animate) {
        let kinds = stack.kinds.slice(0, keep)
        if (added.length === 0) {
            if (keep < depth && keep > 0) {
                const leaving = stack.kinds[depth - 1]
                use(leaving)
                pop(get(keep - 1), animate && leaving !== "none" ? StackView.Transition : StackView.Immediate)
            }
            stack.kinds = kinds
            return
        }
        for (let i = 0; i < added.length; ++i) {
            const entry = added[i]
            const last = i === added.length - 1
            const operation = animate && last && entry.page !== "none" ? StackView.Transition : StackView.Immediate
            use(entry.page)
            const component = componentFor(entry)
            const properties = propertiesFor(entry)
            if (i === 0 && keep === 0 && depth > 0) {
                replace(null, component, properties, operation)
            } else if (i === 0 && keep < depth) {
                // replace(target, …) would take the target page too: drop the pages above the
                // kept ones first, then swap the one left on top.
                if (depth > keep + 1)
                    pop(get(keep), StackView.Immediate)
                replace(component, properties, operation)
            } else
                push(component, properties, operation)
            kinds.push(entry.page)
        }
        stack.kinds = kinds
    }

    PageTransitions { id: fade; kind: "fade"; travel: stack.height }
    PageTransitions { id: modal; kind: "modal"; travel: stack.height }
    PageTransitions { id: plain; kind: "plain"; travel: stack.height }

    Screens { id: screens }

    Component { id: notFoundPage; NotFoundScreen {} }
    Component { id: placeholderPage; PlaceholderScreen {} }

    // Once the window has drawn its first frame, the screens a start leads to are read in
    // the background, while the splash shows.
    Connections {
        id: firstFrame
        target: stack.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            screens.preload(["LoginScreen", "AppShell", "HomeScreen", "MembersScreen", "GivingScreen", "CommunityScreen", "ProfileScreen"])
        }
    }

    Connections {
        target: stack.router
        function onStackChanged(keep, added) { stack.apply(keep, added, true) }
    }

    Component.onCompleted: apply(0, router.entries(), false)
}
