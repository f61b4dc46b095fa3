import QtQuick
import QtQuick.Controls
import QtTest
import Solvendara

TestCase {
    id: testCase
    name: "Tour"
    when: windowShown

    property var window: null

    function openWindow(width, height) {
        const component = Qt.createComponent("qrc:/Solvendara/ui/app/qml/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null, { width: width, height: height })
        verify(window !== null)
    }

    function init() {
        testKit.forgetTours()
        testKit.restore()
    }

    function cleanup() {
        AppTour.finish()
        if (window)
            window.destroy()
        window = null
    }

    function find(name) {
        return findChild(window.contentItem, name)
    }

    function waitForTour() {
        tryCompare(AppTour, "showing", true, 3000)
        tryCompare(find("tour-card").parent, "opacity", 1, 1000)
    }

    function test_stepsOverTheBar() {
        openWindow(600, 800)
        testKit.signIn({})  // Home, Community, Profile
        verify(!AppTour.showing)
        testKit.waitForTimer(500)
        verify(!AppTour.showing)  // shown 900 ms after the shell
        waitForTour()
        compare(AppTour.steps.length, 3)
        compare(find("tour-progress").text, "1/3")
        compare(find("tour-title").text, "Home")
        compare(find("tour-next").text, "Next")

        mouseClick(find("tour-next"))
        compare(find("tour-progress").text, "2/3")
        compare(find("tour-title").text, "Community")
        compare(find("tour-body").text, "Groups, ministries, events and sermons.")
        // The hole is the middle third of the bar, less 4 on every side.
        const bar = find("nav-bar")
        const third = bar.width / 3
        const outline = find("tour-outline")
        verify(outline.visible)
        compare(outline.x, third + 4)
        compare(outline.width, third - 8)
        compare(outline.y, window.height - bar.height + 4)
        compare(outline.height, bar.height - 8)
        // The bar sits low, so the card goes 14 above the hole.
        const card = find("tour-card")
        compare(card.y + card.height, outline.y - 14)
        compare(card.width, 440)
        compare(card.x, 16 + (600 - 32 - 440) / 2)

        // A tap outside the card is next too; a tap on the card's text is nothing.
        mouseClick(find("tour-body"))
        compare(find("tour-progress").text, "2/3")
        mouseClick(window.contentItem, 300, 100)
        compare(find("tour-progress").text, "3/3")
        compare(find("tour-next").text, "Done")
        mouseClick(find("tour-next"))
        verify(!AppTour.showing)
        verify(testKit.tourDone("ann@church.org"))

        // The same user, whatever the case of the name: no tour again.
        testKit.signOut()
        testKit.signIn({}, false, "ANN@church.org")
        testKit.waitForTimer(testKit.tourDelay())
        verify(!AppTour.showing)

        // Replay shows it whatever the flag; a replay while it shows does nothing.
        AppTour.replay()
        verify(AppTour.showing)
        mouseClick(find("tour-next"))
        AppTour.replay()
        compare(AppTour.stepIndex, 1)
    }

    function test_skipMarksDone() {
        openWindow(600, 800)
        testKit.signIn({ canViewMembers: true, canViewGiving: true }, false, "bob@church.org")
        waitForTour()
        compare(find("tour-progress").text, "1/5")
        mouseClick(find("tour-skip"))
        verify(!AppTour.showing)
        verify(testKit.tourDone("bob@church.org"))
        verify(!testKit.tourDone("carol@church.org"))
    }

    function test_escapeClosesTheTourAsSkipDoes() {
        openWindow(600, 800)
        testKit.signIn({}, false, "erin@church.org")
        waitForTour()
        mouseClick(find("tour-next"))
        compare(find("tour-progress").text, "2/3")
        keyClick(Qt.Key_Escape)
        verify(!AppTour.showing)
        verify(testKit.tourDone("erin@church.org"))
    }

    function test_wideWindowsShowTheCardWithoutAHole() {
        openWindow(1000, 700)
        testKit.signIn({}, false, "carol@church.org")
        waitForTour()
        verify(!find("tour-outline").visible)
        const card = find("tour-card")
        compare(card.y, 0.3 * 700)
        compare(card.width, 440)
        compare(card.x, (1000 - 440) / 2)
    }

    function test_signedOutBeforeTheDelayShowsNothing() {
        openWindow(600, 800)
        testKit.signIn({}, false, "dan@church.org")
        testKit.waitForTimer(300)
        testKit.signOut()
        testKit.waitForTimer(testKit.tourDelay())
        verify(!AppTour.showing)
    }
}
