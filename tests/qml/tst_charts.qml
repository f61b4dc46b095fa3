import QtQuick
import QtTest
import Solvendara

TestCase {
    id: testCase
    name: "Charts"
    width: 800
    height: 700
    visible: true
    when: windowShown

    readonly property var months: ["Jan 2024", "Feb 2024", "Mar 2024", "Apr 2024", "May 2024", "Jun 2024",
                                   "Jul 2024", "Aug 2024", "Sep 2024", "Oct 2024", "Nov 2024", "Dec 2024"]

    function series(values) {
        return values.map((v, i) => ({ label: months[i % 12], value: v }))
    }
    function comparison(thisYear, lastYear) {
        return thisYear.map((v, i) => ({ month: months[i].substring(0, 3), thisYear: v, lastYear: lastYear[i] }))
    }

    readonly property var pointSets: [
        { tag: "sample", points: series([12000, 15500, 9800, 22000, 18000, 30500]) },
        { tag: "empty", points: [] },
        { tag: "zeros", points: series([0, 0, 0, 0]) }
    ]

    Component { id: barChart; BarSeriesChart { width: 600; height: 220; labelEvery: 2; highlightLast: true } }
    Component { id: trendChart; TrendLineChart { width: 600; height: 200 } }
    Component { id: donutChart; DonutChart { width: 600; centerLabel: "Year to date"; valueLabel: v => Fmt.moneyCompact(v) } }
    Component { id: comparisonChart; ComparisonBarChart { width: 600; thisYearLabel: "2024"; lastYearLabel: "2023" } }
    Component { id: kpiCard; KpiCard { width: 196 } }

    function findText(item, text) {
        if (item.text === text && item.visible)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findText(item.children[i], text)
            if (found)
                return found
        }
        return null
    }
    function findNamed(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    // The first move only enters an area; hovering needs a second.
    function hover(item, x, y) {
        mouseMove(item, x - 1, y)
        mouseMove(item, x, y)
    }

    function test_seriesChartsLoad_data() { return pointSets }

    function test_seriesChartsLoad(data) {
        for (const component of [barChart, trendChart, donutChart]) {
            const chart = createTemporaryObject(component, testCase, { points: data.points })
            verify(chart, data.tag)
            compare(chart.layout.count, data.points.length)
        }
        const values = data.points.map(p => p.value)
        const chart = createTemporaryObject(comparisonChart, testCase, { points: comparison(values, values.map(v => v / 2)) })
        verify(chart)
        compare(chart.layout.count, 2 * values.length)
        verify(findText(chart, "2024"))
        verify(findText(chart, "2023"))
    }

    // New points move from the old ones; every step between must draw without a warning.
    function test_newPointsMove() {
        const charts = [barChart, trendChart, donutChart].map(c => createTemporaryObject(c, testCase, { points: pointSets[0].points }))
        const pairs = createTemporaryObject(comparisonChart, testCase, { points: comparison([1, 2, 3], [3, 2, 1]) })
        for (const set of [pointSets[1], pointSets[2], pointSets[0], { points: series([5, 1]) }]) {
            for (const chart of charts)
                chart.points = set.points
            pairs.points = comparison(set.points.map(p => p.value), set.points.map(p => p.value / 3))
            verify(charts[0].layout.animating || set.points.length === 0)
            wait(120)
        }
        for (const chart of charts.concat([pairs]))
            tryCompare(chart.layout, "animating", false, 3000)
        compare(charts[0].layout.bars[1].height, charts[0].layout.plot.height * 1 / 6)
    }

    function test_barTooltipShowsLabelAndValue() {
        const chart = createTemporaryObject(barChart, testCase, { points: series([100, 200, 300]), valueLabel: v => "KES " + v })
        const bar = chart.layout.bars[1]
        hover(chart, bar.x + bar.width / 2, bar.y + 5)
        tryVerify(() => findText(chart, "KES 200"))
        verify(findText(chart, "Feb 2024"))
        hover(chart, 5, 5)
        tryVerify(() => !findText(chart, "KES 200"))
    }

    function test_trendTooltipCounts() {
        const chart = createTemporaryObject(trendChart, testCase, { points: series([1200, 900, 1500]) })
        const dot = chart.layout.dots[2]
        hover(chart, dot.x - 6, 100)
        tryVerify(() => findText(chart, "1,500"))
        verify(findText(chart, "Mar 2024"))
    }

    function test_donutCentreAndLegend() {
        const chart = createTemporaryObject(donutChart, testCase, { points: [{ label: "MOBILE money", value: 1 }, { label: "cash", value: 1 }, { label: "bank", value: 1 }] })
        verify(findText(chart, "Year to date"))
        verify(findText(chart, "KES 3"))
        verify(findText(chart, "Mobile Money"))
        compare(chart.layout.legend.map(r => r.share), ["33%", "33%", "33%"])
        // The first section runs clockwise from the top.
        hover(chart, chart.size / 2 + 50, chart.size / 2 - 30)
        tryCompare(chart.layout, "current", 0)
        verify(findText(chart, "KES 1"))
        hover(chart, chart.size / 2, chart.size / 2)
        tryCompare(chart.layout, "current", -1)
        verify(findText(chart, "Year to date"))
    }

    function test_donutOfZerosAndATotal() {
        const zeros = createTemporaryObject(donutChart, testCase, { points: series([0, 0]) })
        compare(zeros.layout.legend.map(r => r.share), ["0%", "0%"])
        verify(findText(zeros, "KES 0"))
        const total = createTemporaryObject(donutChart, testCase, { points: series([1, 1]), total: 8 })
        compare(total.layout.legend.map(r => r.share), ["13%", "13%"])
        verify(findText(total, "KES 8"))
    }

    function test_donutLegendUnderBelow360() {
        const chart = createTemporaryObject(donutChart, testCase, { points: series([3, 2, 1]), width: 359 })
        verify(!chart.legendBeside)
        verify(chart.height >= chart.size + 16)
        chart.width = 360
        verify(chart.legendBeside)
        compare(chart.height, chart.size)
    }

    function test_kpiCards() {
        const falling = createTemporaryObject(kpiCard, testCase, { kpi: { title: "Giving", value: "KES 12,400", changePercent: -3.25, tone: "negative" } })
        compare(findNamed(falling, "changeText").text, "3.3%")
        compare(findNamed(falling, "changeIcon").name, "trending_down")
        compare(findNamed(falling, "changeText").color, AppColors.negative)
        verify(findText(falling, "GIVING"))

        const rising = createTemporaryObject(kpiCard, testCase, { kpi: { title: "Members", value: "1,204", changePercent: 12.4, tone: "positive", caption: "Active" } })
        compare(findNamed(rising, "changeText").text, "12%")
        compare(findNamed(rising, "changeIcon").name, "trending_up")
        verify(findText(rising, "Active"))

        const neutral = createTemporaryObject(kpiCard, testCase, { kpi: { title: "Groups", value: "8", caption: null, tone: "neutral" } })
        verify(!findNamed(neutral, "changePill").visible)
        verify(!findNamed(neutral, "toneDot").visible)

        const dot = createTemporaryObject(kpiCard, testCase, { kpi: { title: "Pledges", value: "3", tone: "positive" }, color: AppColors.blue, icon: "flag" })
        verify(findNamed(dot, "toneDot").visible)
        verify(!findNamed(dot, "changePill").visible)

        const empty = createTemporaryObject(kpiCard, testCase, { kpi: {} })
        verify(empty)
    }
}
