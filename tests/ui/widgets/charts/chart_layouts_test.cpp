/*
 * Checks the chart layouts and the record conversions behind them without a QML engine, by setting
 * properties in the order QML would and reading back the variant maps a view would draw. Points
 * travel from ChartPoint records through ChartData::toVariant into a layout, which works out bars,
 * levels, sections and legend rows. Later points are animated, so the tests compare three states:
 * just after the change, on the way, and after settle() has run the event loop to the end. The
 * expected pixel numbers follow from the sizes passed in, so changing a size means working them
 * out again.
 */
#include "ui/widgets/charts/chart_data.h"
#include "ui/widgets/charts/chart_layouts.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

namespace {

QVariantList points(const QList<double>& values)
{
    QList<ChartPoint> list;
    // Labels count from 0, so "Item 1" is the second point; the donut test relies on this when it
    // reads the centre text.
    for (int i = 0; i < values.size(); ++i)
        list.append({QStringLiteral("Item %1").arg(i), values[i]});
    return ChartData::toVariant(list);
}

// The layout as QML builds it: properties first, then complete.
template <typename Layout>
void build(Layout& layout, const QVariantList& first, double width, double height)
{
    layout.classBegin();
    layout.setWidth(width);
    layout.setHeight(height);
    layout.setPoints(first);
    // Points set before this call count as the first ones and show without moving. A setPoints
    // after it starts an animation.
    layout.componentComplete();
}

// Runs the event loop until the animation ends, since it cannot advance while the test blocks. The
// cap of 5000 ms turns an animation that does not end into a failed assertion instead of a hang.
bool settle(ChartLayout& layout)
{
    QElapsedTimer timer;
    timer.start();
    while (layout.animating() && timer.elapsed() < 5000)
        QTest::qWait(10);
    return !layout.animating();
}

double barHeight(const BarSeriesLayout& layout, int i)
{
    // A missing key would read as 0 here, the same as a bar that has not grown yet, so the key
    // must match the layout's exactly.
    return layout.bars()[i].toMap()[QStringLiteral("height")].toDouble();
}

}  // namespace

TEST(ChartLayouts, TheFirstPointsShowAtOnceNewOnesMoveFromWhatIsShown)
{
    BarSeriesLayout layout;
    build(layout, points({100, 50}), 640, 220);
    EXPECT_FALSE(layout.animating());
    EXPECT_DOUBLE_EQ(barHeight(layout, 0), 97);  // axis 0..200 over 194 px
    EXPECT_DOUBLE_EQ(barHeight(layout, 1), 48.5);

    // The axis stays 0..200, so bar 0 keeps its height, bar 1 goes from 48.5 to 97 and bar 2 from
    // 0 to 97.
    layout.setPoints(points({100, 100, 100}));
    EXPECT_TRUE(layout.animating());
    ASSERT_EQ(layout.count(), 3);
    EXPECT_DOUBLE_EQ(barHeight(layout, 1), 48.5);
    EXPECT_DOUBLE_EQ(barHeight(layout, 2), 0);  // a new bar grows from 0
    // The tooltip's value is the point's own, not the one on its way.
    EXPECT_DOUBLE_EQ(layout.bars()[2].toMap()[QStringLiteral("value")].toDouble(), 100);
    QTest::qWait(100);
    // Only the bounds are checked, both inclusive, because how far the bar has come after 100 ms
    // depends on the machine.
    EXPECT_GE(barHeight(layout, 1), 48.5);
    EXPECT_LE(barHeight(layout, 1), 97);

    ASSERT_TRUE(settle(layout));
    EXPECT_DOUBLE_EQ(barHeight(layout, 0), 97);
    EXPECT_DOUBLE_EQ(barHeight(layout, 1), 97);
    EXPECT_DOUBLE_EQ(barHeight(layout, 2), 97);
    // A new size lays out again without moving.
    layout.setHeight(120);
    EXPECT_FALSE(layout.animating());
    // The plot is 26 px lower than the item: 120 leaves 94 px, and 100 of 200 is half of that.
    EXPECT_DOUBLE_EQ(barHeight(layout, 0), 47);
}

TEST(ChartLayouts, EmptyAndAllZeroPointsGiveAnAxisOfTen)
{
    // No points and only zeros both lack a maximum to scale by, so the axis falls back to 0..10
    // instead of having no height.
    for (const QVariantList& list : {QVariantList{}, points({0, 0, 0})}) {
        BarSeriesLayout bars;
        build(bars, list, 400, 220);
        ASSERT_EQ(bars.levels().size(), 4);
        EXPECT_EQ(bars.levels()[3].toMap()[QStringLiteral("text")].toString(), "8");  // 7.5 of 10
        TrendLayout trend;
        build(trend, list, 400, 200);
        EXPECT_EQ(trend.levels().size(), 3);
        // A line needs two points: the empty list gives no path, while three zeros still give one.
        EXPECT_EQ(trend.linePath().isEmpty(), list.size() < 2);
    }
}

TEST(ChartLayouts, DonutKeepsItsTouchedIndexAcrossNewPoints)
{
    DonutLayout donut;
    donut.classBegin();
    donut.setSize(170);
    donut.setPoints(points({1, 1, 1, 1}));
    donut.componentComplete();
    EXPECT_EQ(donut.current(), -1);

    // With a size of 170 the centre is at 85, 85. This point lies 64 px out, beyond the inner
    // radius of 52.7, and y grows downwards, so it falls in the second of four equal quarters
    // counted clockwise from the top.
    donut.touch(85 + 64 * 0.7071, 85 + 64 * 0.7071, true);  // bottom right
    EXPECT_EQ(donut.touchedIndex(), 1);
    EXPECT_EQ(donut.centerText(), "Item 1");
    // While a section is touched the centre shows that point's own value, 1, and not the sum of 4.
    EXPECT_DOUBLE_EQ(donut.centerValue(), 1);
    // The touched section grows by animation, so its outer radius is only exact once the layout
    // has settled.
    ASSERT_TRUE(settle(donut));
    EXPECT_DOUBLE_EQ(donut.drawnSections()[1].outerRadius, 52.7 + 28.9);
    EXPECT_TRUE(donut.legend()[1].toMap()[QStringLiteral("touched")].toBool());

    donut.setPoints(points({5, 6, 7}));
    EXPECT_EQ(donut.current(), 1);
    // Index 1 is out of range for one point, so current() gives -1 and the centre shows the whole,
    // 5. The touch is not forgotten: with two points again, index 1 is current once more.
    donut.setPoints(points({5}));
    EXPECT_EQ(donut.current(), -1);  // names no point: none
    EXPECT_EQ(donut.centerText(), "");
    EXPECT_DOUBLE_EQ(donut.centerValue(), 5);
    donut.setPoints(points({5, 6}));
    EXPECT_EQ(donut.current(), 1);

    ASSERT_TRUE(settle(donut));
    donut.touch(85, 85, true);  // the hole
    EXPECT_EQ(donut.current(), -1);
    // About 67 px from the centre, so on the ring, and some 17 degrees below the horizontal. The
    // first section covers 5 of 11, about 164 degrees from the top, and so includes it.
    donut.touch(85 + 64, 85 + 20, true);
    EXPECT_EQ(donut.current(), 0);
    donut.touch(85 + 64, 85 + 20, false);  // lifted
    EXPECT_EQ(donut.current(), -1);
}

TEST(ChartLayouts, DonutTotalAboveThePointsSum)
{
    DonutLayout donut;
    build(donut, points({1, 1, 1}), 170, 170);
    EXPECT_DOUBLE_EQ(donut.wholeValue(), 3);
    EXPECT_EQ(donut.legend()[0].toMap()[QStringLiteral("share")].toString(), "33%");

    // A total above the sum changes the shares and the centre but not the ring: each point is 1 of
    // 10, so the legend's rows add up to 30%, while the three sweeps of 120 degrees still close
    // the circle.
    donut.setTotal(10);
    EXPECT_DOUBLE_EQ(donut.wholeValue(), 10);
    EXPECT_DOUBLE_EQ(donut.centerValue(), 10);
    for (const QVariant& row : donut.legend())
        EXPECT_EQ(row.toMap()[QStringLiteral("share")].toString(), "10%");
    // The ring still shares out the points themselves.
    double sweep = 0;
    for (const ChartGeometry::DonutSection& s : donut.drawnSections())
        sweep += s.sweep;
    EXPECT_DOUBLE_EQ(sweep, 360);

    donut.setTotal(QVariant());  // undefined: back to the sum
    EXPECT_DOUBLE_EQ(donut.wholeValue(), 3);
}

// A sum of zero would make each share 0 divided by 0. The legend must read "0%" and the sections
// must be hidden.
TEST(ChartLayouts, DonutOfZerosSharesNothing)
{
    DonutLayout donut;
    build(donut, points({0, 0, 0}), 170, 170);
    EXPECT_DOUBLE_EQ(donut.centerValue(), 0);
    for (const QVariant& row : donut.legend())
        EXPECT_EQ(row.toMap()[QStringLiteral("share")].toString(), "0%");
    for (const QVariant& s : donut.sections())
        EXPECT_FALSE(s.toMap()[QStringLiteral("visible")].toBool());
}

TEST(ChartData, RecordsRoundTripAndBadNumbersCountAsZero)
{
    const QList<MonthComparisonPoint> months = {{QStringLiteral("Jan"), 150, 90.5}};
    const QList<MonthComparisonPoint> back = ChartData::comparisonPoints(ChartData::toVariant(months));
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].month, "Jan");
    EXPECT_DOUBLE_EQ(back[0].thisYear, 150);
    EXPECT_DOUBLE_EQ(back[0].lastYear, 90.5);

    // Text that is no number, infinity and a missing key must all come out as 0, so that one bad
    // record cannot upset the scale of a whole chart.
    const QVariantList odd = {QVariantMap{{QStringLiteral("label"), QStringLiteral("A")}, {QStringLiteral("value"), QStringLiteral("abc")}},
                              QVariantMap{{QStringLiteral("label"), QStringLiteral("B")}, {QStringLiteral("value"), qInf()}},
                              QVariantMap{{QStringLiteral("label"), QStringLiteral("C")}}};
    for (const ChartPoint& p : ChartData::chartPoints(odd))
        EXPECT_EQ(p.value, 0) << p.label.toStdString();

    Kpi kpi;
    kpi.title = QStringLiteral("Members");
    kpi.value = QStringLiteral("1,204");
    kpi.changePercent = -3.25;
    kpi.tone = KpiTone::negative;
    const Kpi same = ChartData::kpi(ChartData::toVariant(kpi));
    EXPECT_EQ(same.title, kpi.title);
    // The caption was not set above, so it must come back as absent and not as an empty string.
    EXPECT_EQ(same.caption, std::nullopt);
    EXPECT_EQ(same.changePercent, -3.25);
    EXPECT_EQ(same.tone, KpiTone::negative);
    // QML's null and undefined mean "none".
    const Kpi none = ChartData::kpi({{QStringLiteral("caption"), QVariant::fromValue(nullptr)}, {QStringLiteral("changePercent"), QVariant()}});
    EXPECT_EQ(none.caption, std::nullopt);
    EXPECT_EQ(none.changePercent, std::nullopt);
    // A map without a tone falls back to neutral.
    EXPECT_EQ(none.tone, KpiTone::neutral);
}
