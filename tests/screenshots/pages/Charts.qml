import QtQuick
import Solvendara

// Every chart view: key figures, bars, the year comparison, the trend line and donuts
// beside and under their legends, with empty and all-zero points among them; a bar, a
// point and a section each shown touched.
Rectangle {
    id: page
    color: Theme.background

    readonly property var months: ["Jan 2024", "Feb 2024", "Mar 2024", "Apr 2024", "May 2024", "Jun 2024",
                                   "Jul 2024", "Aug 2024", "Sep 2024", "Oct 2024", "Nov 2024", "Dec 2024"]
    readonly property var giving: [182000, 164500, 201000, 176000, 158000, 223500, 190000, 171000, 205000, 212500, 198000, 264000]

    component Card: Rectangle {
        default property alias content: inner.data
        property string title
        width: 560
        height: inner.childrenRect.height + 56
        radius: Theme.card.radius
        color: Theme.card.color
        border.color: Theme.card.borderColor
        border.width: Theme.card.borderWidth
        Text {
            x: 16
            y: 12
            text: parent.title
            font: Theme.titleSmall
            color: Theme.onSurface
        }
        Item {
            id: inner
            x: 16
            y: 40
            width: parent.width - 32
            height: childrenRect.height
        }
    }

    Row {
        x: 24
        y: 20
        spacing: 12
        KpiCard {
            width: 196
            kpi: ({ title: "Giving this month", value: "KES 264,000", caption: "Posted contributions", changePercent: 12.4, tone: "positive" })
            icon: "volunteer_activism"
            color: AppColors.palette[0]
        }
        KpiCard {
            width: 196
            kpi: ({ title: "Attendance", value: "412", caption: "Average per service", changePercent: -3.25, tone: "negative" })
            icon: "groups"
            color: AppColors.palette[1]
        }
        KpiCard {
            width: 196
            kpi: ({ title: "Active members", value: "1,204", tone: "positive" })
            icon: "people"
            color: AppColors.palette[2]
        }
        KpiCard {
            width: 196
            kpi: ({ title: "Open batches", value: "3", caption: "Waiting to be posted since last week's services", tone: "neutral" })
        }
        KpiCard {
            width: 196
            kpi: ({ title: "Year to date", value: "KES 12,345,678.90", changePercent: 0, tone: "positive" })
            color: AppColors.palette[3]
            icon: "insights"
        }
    }

    Grid {
        x: 24
        y: 200
        columns: 2
        spacing: 16

        Card {
            title: "Giving trend"
            BarSeriesChart {
                width: parent.width
                height: 220
                points: page.months.map((m, i) => ({ label: m, value: page.giving[i] }))
                highlightLast: true
                labelEvery: 2
                valueLabel: v => Fmt.money(v)
                Component.onCompleted: touchedIndex = 11
            }
        }
        Card {
            title: "2024 vs 2023"
            ComparisonBarChart {
                width: parent.width
                chartHeight: 230
                thisYearLabel: "2024"
                lastYearLabel: "2023"
                points: page.months.map((m, i) => ({ month: m.substring(0, 3), thisYear: i < 9 ? page.giving[i] : 0, lastYear: page.giving[i] * 0.85 }))
                Component.onCompleted: touchedIndex = 11
            }
        }
        Card {
            title: "Attendance trend"
            TrendLineChart {
                width: parent.width
                height: 200
                points: [{ label: "4 Feb", value: 380 }, { label: "11 Feb", value: 402 }, { label: "18 Feb", value: 396 },
                         { label: "25 Feb", value: 455 }, { label: "3 Mar", value: 421 }, { label: "10 Mar", value: 430 },
                         { label: "17 Mar Easter", value: 512 }]
                Component.onCompleted: touchedIndex = 3
            }
        }
        Card {
            title: "How people give"
            DonutChart {
                width: parent.width
                centerLabel: "Year to date"
                valueLabel: v => Fmt.moneyCompact(v)
                points: [{ label: "MOBILE MONEY", value: 1480000 }, { label: "cash", value: 620000 }, { label: "bank transfer", value: 310000 },
                         { label: "cheque", value: 45000 }, { label: "card", value: 12000 }]
            }
        }
        Card {
            title: "Age groups (bars, 11 points) and an empty series"
            Column {
                width: parent.width
                spacing: 8
                BarSeriesChart {
                    width: parent.width
                    height: 220
                    color: AppColors.blue
                    points: ["0-5", "6-12", "13-17", "18-25", "26-35", "36-45", "46-55", "56-65", "66-75", "76-85", "86+"].map((l, i) => ({ label: l, value: [40, 85, 70, 120, 160, 140, 110, 80, 45, 20, 6][i] }))
                    valueLabel: v => Math.round(v) + " people"
                }
                BarSeriesChart { width: parent.width; height: 120; points: [] }
            }
        }
        Card {
            title: "Gender (narrow) and no giving yet (zeros)"
            Row {
                spacing: 16
                DonutChart {
                    width: 250
                    centerLabel: "Active"
                    valueLabel: v => String(Math.round(v))
                    points: [{ label: "female", value: 640 }, { label: "male", value: 552 }, { label: "not given", value: 12 }]
                    Component.onCompleted: layout.touchedIndex = 1
                }
                DonutChart {
                    width: 250
                    centerLabel: "This year"
                    valueLabel: v => Fmt.moneyCompact(v)
                    points: [{ label: "tithe", value: 0 }, { label: "building", value: 0 }]
                }
            }
        }
    }
}
