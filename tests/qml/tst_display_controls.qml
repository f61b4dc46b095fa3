import QtQuick
import QtTest
import Solvendara

TestCase {
    id: testCase
    name: "DisplayControls"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component { id: infoRow; InfoRow { width: 300; iconName: "phone"; label: "Telephone" } }
    Component { id: track; ProgressTrack { width: 200; height: 8; color: AppColors.green } }
    Component {
        id: entrance
        EntranceAnimation {
            Rectangle { width: 100; height: 50; color: "red" }
        }
    }
    Component { id: errorState; ErrorState { width: 400; message: "Can't reach the Solvendara server." } }
    Component { id: pill; StatusPill {} }
    Component { id: avatar; InitialsAvatar { size: 40 } }
    Component { id: card; AppCard { width: 300; Text { width: parent.width; text: "Inside" } } }
    Component { id: skeleton; Item { property alias box: box; Skeleton { id: box; width: 100; height: 20 } } }
    Component { id: header; SectionHeader { width: 400; title: "Giving" } }
    Component { id: badge; IconBadge { iconName: "payments"; color: AppColors.teal; size: 48 } }

    function cleanup() {
        Theme.mode = "light"
    }

    function test_infoRowShowsADashForBlank_data() {
        return [
            { tag: "blank", value: "   ", shown: "—" },
            { tag: "empty", value: "", shown: "—" },
            { tag: "absent", value: null, shown: "—" },
            { tag: "value", value: "+254 712 345 678", shown: "+254 712 345 678" },
        ]
    }
    function test_infoRowShowsADashForBlank(data) {
        const row = createTemporaryObject(infoRow, testCase, { value: data.value })
        compare(findChild(row, "infoValue").text, data.shown)
    }

    function test_progressTrackClampsItsBar_data() {
        return [
            { tag: "1.7", value: 1.7, fraction: 1 },
            { tag: "0.35", value: 0.35, fraction: 0.35 },
            { tag: "-0.2", value: -0.2, fraction: 0 },
        ]
    }
    function test_progressTrackClampsItsBar(data) {
        const t = createTemporaryObject(track, testCase, { value: data.value })
        const bar = findChild(t, "trackBar")
        tryCompare(t, "shown", data.fraction, 2000)
        fuzzyCompare(bar.width, 200 * data.fraction, 0.01)
        compare(bar.visible, data.fraction > 0)
    }

    function test_progressTrackAnimatesToANewValue() {
        const t = createTemporaryObject(track, testCase, { value: 0.2 })
        tryCompare(t, "shown", 0.2, 2000)
        t.value = 0.8
        wait(100)
        verify(t.shown > 0.2 && t.shown < 0.8, "on its way: " + t.shown)
        tryCompare(t, "shown", 0.8, 2000)
    }

    function test_entranceWaitsAtMost320ms() {
        const late = createTemporaryObject(entrance, testCase, { index: 20 })
        const eight = createTemporaryObject(entrance, testCase, { index: 8 })
        const early = createTemporaryObject(entrance, testCase, { index: -1 })
        compare(late.delay, 320)
        compare(eight.delay, 320)
        compare(early.delay, 0)
        // Waits for the first step rather than a fixed time, which a loaded machine stretches.
        tryVerify(function() { return early.progress > 0 }, 2000, "a negative index starts at once")
        compare(late.progress, 0)
        tryCompare(late, "progress", 1, 2000)
        tryCompare(early, "progress", 1, 2000)
        compare(late.implicitWidth, 100)
        compare(late.implicitHeight, 50)
    }

    function test_errorStateOffersRetryOnlyWithOne() {
        const without = createTemporaryObject(errorState, testCase)
        verify(findChild(testCase, "retryButton") === null, "no button without a retry")
        verify(findText(without, "We couldn't load this"))
        verify(findText(without, "Can't reach the Solvendara server."))

        let retried = 0
        const withRetry = createTemporaryObject(errorState, testCase, { retry: function() { ++retried } })
        const button = findChild(withRetry, "retryButton")
        verify(button)
        compare(button.text, "Try again")
        verify(button.width >= 160 && button.height >= 48)
        mouseClick(button)
        compare(retried, 1)
    }

    function test_contributionPills_data() {
        return [
            { tag: "posted", kind: "posted", label: "Posted", color: AppColors.green },
            { tag: "voided", kind: "voided", label: "Voided", color: AppColors.red },
            { tag: "refunded", kind: "refunded", label: "Refunded", color: AppColors.amber },
            { tag: "Posted", kind: "Posted", label: "Draft", color: AppColors.blue },
            { tag: "other", kind: "pending", label: "Draft", color: AppColors.blue },
        ]
    }
    function test_contributionPills(data) {
        const p = createTemporaryObject(pill, testCase, { contribution: data.kind })
        compare(p.label, data.label)
        compare(p.color, data.color)
        compare(p.foreground, data.color)
        verify(findText(p, data.label))
    }

    function test_pillInTheDarkThemeIsLighter() {
        Theme.mode = "dark"
        const p = createTemporaryObject(pill, testCase, { label: "Church", color: AppColors.blue })
        compare(p.foreground.toString(), "#709ac8")  // the blue 35% of the way to white
    }

    function test_avatarOfNobodyIsAQuestionMarkOnPlum() {
        const a = createTemporaryObject(avatar, testCase, { name: "" })
        compare(a.tint, AppColors.plum)
        const mark = findChild(a, "initials")
        compare(mark.text, "?")
        compare(mark.color, Qt.color("white"))
        compare(mark.font.pixelSize, 14)  // 0.36 of the 40-pixel avatar
    }

    function test_avatarTextIsDarkOnlyOnGold() {
        // A label of one code unit u takes palette entry u mod 9: code 1 is gold, 2 green.
        const gold = createTemporaryObject(avatar, testCase, { name: "\u0001" })
        compare(gold.tint, AppColors.gold)
        compare(findChild(gold, "initials").color, Qt.color("#24101F"))
        const green = createTemporaryObject(avatar, testCase, { name: "\u0002" })
        compare(green.tint, AppColors.green)
        compare(findChild(green, "initials").color, Qt.color("white"))
        const named = createTemporaryObject(avatar, testCase, { name: "ann wanjiru" })
        compare(findChild(named, "initials").text, "AW")
    }

    function test_cardTapsOnlyWithATap() {
        const plain = createTemporaryObject(card, testCase)
        compare(plain.tappable, false)
        compare(plain.implicitHeight, findText(plain, "Inside").height + 36)
        let taps = 0
        const tappable = createTemporaryObject(card, testCase, { tap: function() { ++taps } })
        mouseClick(tappable)
        compare(taps, 1)
    }

    function test_skeletonRestsWhileHidden() {
        const holder = createTemporaryObject(skeleton, testCase)
        // Shown throughout: each change of its pulse is a tick of the animations.
        const beat = createTemporaryObject(skeleton, testCase).box
        const box = holder.box
        tryVerify(() => box.opacity > 0, 2000)
        holder.visible = false
        const resting = box.opacity
        for (let ticks = 0; ticks < 3; ++ticks) {
            const was = beat.opacity
            tryVerify(() => beat.opacity !== was, 2000)
        }
        compare(box.opacity, resting)
        holder.visible = true
        tryVerify(() => box.opacity !== resting, 2000)
    }

    function test_sectionHeaderActionOnlyWithALabel() {
        const h = createTemporaryObject(header, testCase)
        verify(!findText(h, "See all"))
        let actions = 0
        const withAction = createTemporaryObject(header, testCase, { actionLabel: "See all", subtitle: "This year", action: function() { ++actions } })
        const label = findText(withAction, "See all")
        verify(label && label.visible)
        mouseClick(label)
        compare(actions, 1)
    }

    function test_iconBadgeSizes() {
        const b = createTemporaryObject(badge, testCase)
        compare(b.width, 48)
        compare(b.children[0].radius, 0.32 * 48)
    }

    function findText(item, text) {
        if (!item)
            return null
        if (item.text === text)
            return item
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = findText(kids[i], text)
            if (found)
                return found
        }
        if (item.contentItem && item.contentItem !== item && Array.prototype.indexOf.call(kids, item.contentItem) < 0)
            return findText(item.contentItem, text)
        return null
    }
}
