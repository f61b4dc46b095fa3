/*
 * Checks the pure geometry behind the charts: axis ranges and labels, bars, the trend curve, donut
 * sections, touch lookup and the face of a KPI card. Most cases follow the path a chart takes:
 * values give an axis range, the range and an area size give rectangles, points and path strings,
 * and a pointer position is then looked up in that result. The lookups answer with an index, or -1
 * when nothing is hit. Expected numbers are worked out from small areas whose plot size is easy to
 * follow, and nothing is painted.
 */
#include "ui/widgets/charts/chart_geometry.h"

#include "ui/theme/app_colors.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace ChartGeometry;

namespace {

// Values decide how many points there are: surplus labels are ignored, and a value without a label
// gets "P" and its index. Three values without labels become P0, P1 and P2.
QList<ChartPoint> chartPoints(const QList<double>& values, const QStringList& labels = {})
{
    QList<ChartPoint> points;
    for (int i = 0; i < values.size(); ++i)
        points.append({i < labels.size() ? labels[i] : QStringLiteral("P%1").arg(i), values[i]});
    return points;
}

QStringList texts(const QList<BottomLabel>& labels)
{
    QStringList list;
    for (const BottomLabel& l : labels)
        list << l.text;
    return list;
}

const QStringList kMonths = {QStringLiteral("Jan 2024"), QStringLiteral("Feb 2024"), QStringLiteral("Mar 2024"), QStringLiteral("Apr 2024"),
                             QStringLiteral("May 2024"), QStringLiteral("Jun 2024"), QStringLiteral("Jul 2024"), QStringLiteral("Aug 2024"),
                             QStringLiteral("Sep 2024"), QStringLiteral("Oct 2024"), QStringLiteral("Nov 2024"), QStringLiteral("Dec 2024")};

// The same centre has to go to the section builder, the hit test and at(), since sections hold
// absolute coordinates while the hit test measures from the centre.
constexpr QPointF kCentre{85, 85};

// A point of the donut by its distance from the centre and its angle (degrees, from the
// right, clockwise).
QPointF at(double radius, double angle)
{
    // On screen y grows downwards, so a growing angle turns clockwise with the ordinary sine:
    // at(64, 90) lies 64 below the centre and at(64, -90) above it.
    const double a = angle * std::numbers::pi / 180.0;
    return kCentre + QPointF(radius * std::cos(a), radius * std::sin(a));
}

}  // namespace

TEST(ChartAxis, NiceMaxRoundsUpPastTheLargestValue)
{
    // The maximum has to lie above the largest value, so 100 goes to 200 and does not stay. An
    // empty list, or one with nothing above zero, falls back to 10, which keeps the axis from
    // having no height. Position and negative values do not matter: {-400, 12, 95, 3} gives the
    // same 110 as 95 alone.
    const std::vector<std::pair<QList<double>, double>> cases = {
        {{}, 10},
        {{0, 0, 0}, 10},
        {{-5, -1}, 10},
        {{95}, 110},
        {{100}, 200},
        // ln(1000) ÷ 2.302585092994046 lands just below 3: the power stays 100.
        {{1000}, 1200},
        {{1234}, 2000},
        {{-400, 12, 95, 3}, 110},
        {{45000, 120000}, 200000},
    };
    for (const auto& [values, max] : cases) {
        SCOPED_TRACE(testing::Message() << values.size() << " values, expecting " << max);
        EXPECT_DOUBLE_EQ(niceMax(values), max);
    }
    // Tenths have no exact binary form, so this one is compared with a tolerance.
    EXPECT_NEAR(niceMax({0.5}), 0.6, 1e-12);
}

TEST(ChartAxis, FiveLevelsWithTheTopLabelLeftOut)
{
    const QRectF plot(40, 0, 300, 200);
    // Four steps of 27.5 give the levels 0, 27.5, 55, 82.5 and 110. A level's y falls from the
    // plot's bottom, so 55, half of 110, sits at 100. Grid lines are expected for the three inner
    // levels, at 150, 100 and 50.
    const Axis bars = axis(0, 110, plot, false);
    ASSERT_EQ(bars.labels.size(), 4);
    EXPECT_EQ(bars.labels[0].text, "0");
    EXPECT_EQ(bars.labels[1].text, "28");  // 27.5, Fmt.compact's whole number
    EXPECT_EQ(bars.labels[2].text, "55");
    EXPECT_EQ(bars.labels[3].text, "83");
    EXPECT_DOUBLE_EQ(bars.labels[0].y, 200);
    EXPECT_DOUBLE_EQ(bars.labels[2].y, 100);
    ASSERT_EQ(bars.gridYs.size(), 3);
    EXPECT_DOUBLE_EQ(bars.gridYs[0], 150);
    EXPECT_DOUBLE_EQ(bars.gridYs[2], 50);

    // The trend leaves out its bottom label as well; large levels turn compact.
    const Axis trend = axis(70000, 150000, plot, true);
    // The step is (150000 − 70000) / 4 = 20000, so the levels are 70K, 90K, 110K, 130K and 150K,
    // and the first and last go without a label.
    ASSERT_EQ(trend.labels.size(), 3);
    EXPECT_EQ(trend.labels[0].text, "90K");
    EXPECT_EQ(trend.labels[2].text, "130K");
}

TEST(ChartAxis, TrendMinimumSitsBelowTheSmallestValue)
{
    // The trend's axis need not start at zero, but it leaves room below the smallest value: 90
    // gives 70 and 1000 gives 800. It stops at zero, so small, negative or absent values all give
    // 0.
    EXPECT_DOUBLE_EQ(trendMin({120, 110, 100, 90}), 70);
    EXPECT_DOUBLE_EQ(trendMin({}), 0);
    EXPECT_DOUBLE_EQ(trendMin({5, 40}), 0);
    EXPECT_DOUBLE_EQ(trendMin({-20, 40}), 0);
    EXPECT_DOUBLE_EQ(trendMin({1000, 1500}), 800);
}

TEST(ChartLabels, WordsAndWhichBarsCarryThem)
{
    EXPECT_EQ(firstWords(QStringLiteral("Mar 2024"), 1), "Mar");
    // Only spaces part words, so an age range with a hyphen stays whole. Asking for more words
    // than there are gives back the text as it is.
    EXPECT_EQ(firstWords(QStringLiteral("18-25"), 1), "18-25");
    EXPECT_EQ(firstWords(QStringLiteral("12 Mar"), 2), "12 Mar");
    EXPECT_EQ(firstWords(QStringLiteral("12 Mar 2024"), 2), "12 Mar");
    EXPECT_EQ(firstWords(QString(), 2), "");
    EXPECT_TRUE(labelsBar(4, 2));
    EXPECT_FALSE(labelsBar(3, 2));
    EXPECT_TRUE(labelsBar(3, 0));  // labelEvery is at least 1
}

TEST(BarChart, TwelveMonthsEveryOtherOneLabelledByItsMonth)
{
    const BarChart chart = barChart(chartPoints(QList<double>(12, 5), kMonths), 10, {600, 220}, 2);
    EXPECT_EQ(texts(chart.bottomLabels), (QStringList{"Jan", "Mar", "May", "Jul", "Sep", "Nov"}));
    // A label's position among the labels is not its bar's index: with every second bar labelled,
    // label 1 belongs to bar 2.
    EXPECT_DOUBLE_EQ(chart.bottomLabels[1].x, chart.bars[2].rect.center().x());
    const BarChart every = barChart(chartPoints(QList<double>(3, 5), kMonths), 10, {600, 220}, 1);
    EXPECT_EQ(texts(every.bottomLabels), (QStringList{"Jan", "Feb", "Mar"}));
}

TEST(BarChart, TenBarsAreWideElevenNarrow)
{
    // The width depends on the number of bars alone and switches between 10 and 11. The corner
    // radius follows it, about 8.5 for a wide bar and 5.4 for a narrow one.
    for (const auto& [count, width] : std::vector<std::pair<int, double>>{{1, 22}, {10, 22}, {11, 14}, {12, 14}}) {
        SCOPED_TRACE(count);
        const BarChart chart = barChart(chartPoints(QList<double>(count, 1)), 10, {600, 220}, 1);
        EXPECT_DOUBLE_EQ(chart.barWidth, width);
        EXPECT_DOUBLE_EQ(chart.radius, width / 2.6);
        EXPECT_DOUBLE_EQ(chart.bars.first().rect.width(), width);
    }
}

TEST(BarChart, BarsStandOnZeroWithEqualSpaceAroundEach)
{
    // Plot: x 40..640 (600 wide), y 0..194.
    const BarChart chart = barChart(chartPoints({50, 100, 0, 25}), 100, {640, 220}, 1);
    EXPECT_EQ(chart.plot, QRectF(40, 0, 600, 194));
    // Each bar has half a space on either side. Here the space is (600 − 88) / 4 = 128, so the
    // first bar starts at 40 + 64 = 104 and the next one 22 + 128 = 150 further on, at 254.
    const double space = (600 - 4 * 22) / 4.0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(chart.bars[i].rect.left(), 40 + space / 2 + i * (22 + space));
        EXPECT_DOUBLE_EQ(chart.bars[i].rect.bottom(), 194);
        // The background bar reaches the axis maximum whatever the value.
        EXPECT_EQ(chart.bars[i].back, QRectF(chart.bars[i].rect.left(), 0, 22, 194));
    }
    EXPECT_DOUBLE_EQ(chart.bars[0].rect.height(), 97);
    EXPECT_DOUBLE_EQ(chart.bars[1].rect.top(), 0);
    EXPECT_DOUBLE_EQ(chart.bars[2].rect.height(), 0);
    // A value of 0 has a rectangle without height and draws no bar, yet its background is still
    // drawn, so the slot stays visible.
    EXPECT_TRUE(chart.bars[2].path.isEmpty());
    EXPECT_FALSE(chart.bars[2].backPath.isEmpty());
    // Only the top corners are rounded.
    EXPECT_TRUE(chart.bars[0].path.startsWith(QStringLiteral("M ") + QString::number(chart.bars[0].rect.left(), 'f', 3) + ",194.000 L"));
    // Two arcs for four corners: the path starts at the bottom left, and the bar meets the zero
    // line with square corners.
    EXPECT_EQ(chart.bars[0].path.count(QLatin1Char('A')), 2);
}

TEST(BarChart, ATouchCountsWithinFourPixelsOfABarNotOfItsBackground)
{
    const BarChart chart = barChart(chartPoints({50, 100, 0, 25}), 100, {640, 220}, 1);
    const QRectF bar = chart.bars[0].rect;  // y 97..194
    EXPECT_EQ(barAt(chart, bar.center()), 0);
    EXPECT_EQ(barAt(chart, {bar.left() - 3.9, bar.center().y()}), 0);
    EXPECT_EQ(barAt(chart, {bar.right() + 3.9, bar.top() - 3.9}), 0);
    EXPECT_EQ(barAt(chart, {bar.left() - 4.5, bar.center().y()}), -1);
    EXPECT_EQ(barAt(chart, {bar.center().x(), bar.top() - 10}), -1);  // the background bar
    // A bar of 0 is touched at its foot.
    const QRectF zero = chart.bars[2].rect;
    // The bar of 0 is a flat rectangle at y 194, so 192 is within the four pixels around it and
    // 150 is not.
    EXPECT_EQ(barAt(chart, {zero.center().x(), 192}), 2);
    EXPECT_EQ(barAt(chart, {zero.center().x(), 150}), -1);
}

TEST(ComparisonChart, PairsOfSevenPixelBarsThreeApartEvenMonthsLabelled)
{
    QList<MonthComparisonPoint> points;
    for (int i = 0; i < 12; ++i)
        points.append({kMonths[i].left(3), 100.0 + i, i == 5 ? 900.0 : 50.0});
    const double max = comparisonMax(points);
    // This year's values end at 111, so a maximum taken from them alone would let last year's 900
    // run off the plot.
    EXPECT_DOUBLE_EQ(max, 1100);  // last year's 900 counts too
    const ComparisonChart chart = comparisonChart(points, max, {640, 230});
    EXPECT_EQ(chart.plot, QRectF(40, 0, 600, 206));
    ASSERT_EQ(chart.bars.size(), 24);
    // The bars lie in one flat list, last year before this year, so month m has the indexes 2m and
    // 2m + 1: month 5 is at 10 and 11.
    const PairBar& last = chart.bars[10];
    const PairBar& current = chart.bars[11];
    EXPECT_FALSE(last.thisYear);
    EXPECT_TRUE(current.thisYear);
    EXPECT_EQ(last.month, 5);
    EXPECT_DOUBLE_EQ(last.rect.width(), 7);
    EXPECT_DOUBLE_EQ(current.rect.left() - last.rect.right(), 3);
    EXPECT_DOUBLE_EQ(last.value, 900);
    EXPECT_EQ(texts(chart.bottomLabels), (QStringList{"Jan", "Mar", "May", "Jul", "Sep", "Nov"}));
    // A touch picks the nearer bar of a pair.
    EXPECT_EQ(pairBarAt(chart, {last.rect.center().x(), 200}), 10);
    EXPECT_EQ(pairBarAt(chart, {current.rect.center().x(), 200}), 11);
    // This year's bar stands for 105 of 1100, about 20 of the plot's 206 pixels, so a touch at y 5
    // is far above it, while y 200 lies within both bars of the pair.
    EXPECT_EQ(pairBarAt(chart, {current.rect.center().x(), 5}), -1);
}

TEST(TrendChart, PointsAtTheirIndexEveryThirdLabelledWithTwoWords)
{
    const QStringList labels = {"1 Mar", "8 Mar", "15 Mar", "22 Mar 2024", "29 Mar", "5 Apr", "12 Apr Easter"};
    const QList<double> values = {120, 100, 90, 110, 115, 95, 130};
    const TrendChart chart = trendChart(chartPoints(values, labels), trendMin(values), niceMax(values), {400, 200});
    EXPECT_EQ(chart.plot, QRectF(36, 0, 400 - 36 - 12, 176));
    ASSERT_EQ(chart.points.size(), 7);
    EXPECT_DOUBLE_EQ(chart.points.first().x(), 36);
    EXPECT_DOUBLE_EQ(chart.points.last().x(), 388);
    // Seven points leave six gaps, so the first and last points sit exactly on the plot's sides
    // and the points are 352 / 6, about 58.7 pixels, apart.
    EXPECT_DOUBLE_EQ(chart.points[1].x() - chart.points[0].x(), 352.0 / 6);
    // Indexes 0, 3 and 6 carry a label, and each is cut to its first two words, so "22 Mar 2024"
    // loses its year.
    EXPECT_EQ(texts(chart.bottomLabels), (QStringList{"1 Mar", "22 Mar", "12 Apr"}));
    EXPECT_EQ(chart.axis.min, 70);
    EXPECT_EQ(chart.axis.max, 200);
    EXPECT_EQ(chart.axis.labels.size(), 3);  // neither end labelled
    // y grows downwards, so the top of the area is the point with the largest value, 130 at index
    // 6.
    EXPECT_DOUBLE_EQ(chart.areaTop, chart.points[6].y());
    EXPECT_TRUE(chart.linePath.startsWith(QStringLiteral("M 36.000,")));
    EXPECT_EQ(chart.linePath.count(QLatin1Char('C')), 6);
    // The area follows the line and then closes along the plot's bottom edge, back under the first
    // point.
    EXPECT_TRUE(chart.areaPath.endsWith(QStringLiteral("L 36.000,176.000 Z")));
}

TEST(TrendChart, ATouchSelectsTheNearestPointWithinTenPixels)
{
    const TrendChart chart = trendChart(chartPoints({1, 2, 3, 4, 5}), 0, 10, {448, 200});  // 100 px apart
    // Only the horizontal distance counts, which is why y may be 0 or 199 here. A distance of
    // exactly 10 still selects the point, and 11 does not.
    EXPECT_EQ(trendPointAt(chart, {chart.points[2].x() + 9.5, 0}), 2);
    EXPECT_EQ(trendPointAt(chart, {chart.points[2].x() - 10, 199}), 2);
    EXPECT_EQ(trendPointAt(chart, {chart.points[2].x() + 11, 50}), -1);
    EXPECT_EQ(trendPointAt(trendChart({}, 0, 10, {436, 200}), {36, 100}), -1);
}

TEST(TrendChart, TheCurveNeverOvershootsItsPoints)
{
    const std::vector<QList<double>> series = {
        {0, 0, 100, 100, 0, 0, 100},      // steps
        {10, 11, 200, 201, 5, 6},         // steep beside shallow
        {50, 10, 90, 20, 80, 30},         // zigzag
        {0, 1, 2, 3, 1000, 1001, 1002},   // a jump in a rise
        {120, 110, 100, 90},
    };
    for (const QList<double>& values : series) {
        const TrendChart chart = trendChart(chartPoints(values), trendMin(values), niceMax(values), {500, 200});
        ASSERT_EQ(chart.curve.size(), values.size() - 1);
        for (int i = 0; i < chart.curve.size(); ++i) {
            const QPointF a = chart.points[i];
            const QPointF b = chart.points[i + 1];
            EXPECT_EQ(chart.curve[i].end, b);
            // Each segment is sampled at 101 places. The curve has to stay between the heights of
            // its two end points, or it would show values the data does not have, and x must not
            // run backwards, or one position would have two heights. The small tolerance absorbs
            // rounding alone.
            double previousX = a.x();
            for (int k = 0; k <= 100; ++k) {
                const QPointF p = cubicAt(a, chart.curve[i], k / 100.0);
                SCOPED_TRACE(testing::Message() << "segment " << i << " t " << k / 100.0);
                EXPECT_GE(p.y(), std::min(a.y(), b.y()) - 1e-9);
                EXPECT_LE(p.y(), std::max(a.y(), b.y()) + 1e-9);
                EXPECT_GE(p.x(), previousX - 1e-9);  // never turns back
                previousX = p.x();
            }
        }
    }
    // Level runs stay level.
    const QList<CubicSegment> flat = monotoneCurve({{0, 50}, {10, 50}, {20, 0}, {30, 0}}, 0.3);
    // The point at (10, 50) joins a level run to a fall. Its tangent has to be flat, or the curve
    // would leave 50 before reaching the point.
    EXPECT_DOUBLE_EQ(flat[0].control1.y(), 50);
    EXPECT_DOUBLE_EQ(flat[0].control2.y(), 50);
    EXPECT_DOUBLE_EQ(flat[2].control1.y(), 0);
    // Between a rise and a rise the tangent keeps the curve smooth.
    const QList<CubicSegment> rising = monotoneCurve({{0, 0}, {10, 10}, {20, 20}}, 0.3);
    // The controls sit 0.3 of the 10-pixel step from the point at (10, 10). With a slope of 1 that
    // puts them at heights 7 and 13, on one straight line through the point, so the two segments
    // join without a kink.
    EXPECT_DOUBLE_EQ(rising[0].control2.y(), 10 - 3);
    EXPECT_DOUBLE_EQ(rising[1].control1.y(), 10 + 3);
}

TEST(DonutChart, SectionsRunClockwiseFromTheTopWithGaps)
{
    // The shares are 1, 1 and 2 of 4, hence 90, 90 and 180 degrees. With no thicknesses given,
    // each section gets 23.8 on top of the inner radius of 52.7.
    const QList<DonutSection> s = donutSections({1, 1, 2}, {}, kCentre);
    ASSERT_EQ(s.size(), 3);
    EXPECT_DOUBLE_EQ(s[0].startAngle, -90);
    EXPECT_DOUBLE_EQ(s[0].sweep, 90);
    EXPECT_DOUBLE_EQ(s[1].startAngle, 0);
    EXPECT_DOUBLE_EQ(s[2].startAngle, 90);
    EXPECT_DOUBLE_EQ(s[2].sweep, 180);
    for (const DonutSection& section : s) {
        EXPECT_TRUE(section.visible);
        EXPECT_FALSE(section.fullRing);
        EXPECT_DOUBLE_EQ(section.innerRadius, 52.7);
        EXPECT_DOUBLE_EQ(section.outerRadius, 52.7 + 23.8);
    }
    // The edges run 1.5 px beside the radial line: a gap of 3 px at every radius.
    const double edgeOffset = std::sin((s[1].outerStartAngle - s[1].startAngle) * std::numbers::pi / 180) * s[1].outerRadius;
    EXPECT_NEAR(edgeOffset, 1.5, 1e-9);
    const double innerOffset = std::sin((s[1].startAngle + s[1].sweep - s[1].innerStartAngle) * std::numbers::pi / 180) * s[1].innerRadius;
    EXPECT_NEAR(innerOffset, 1.5, 1e-9);
    // Section 1 starts at 0 degrees, so its edge runs level, 1.5 below the centre, and meets the
    // outer circle of radius 76.5 where Pythagoras puts it.
    EXPECT_NEAR(s[1].outerStart.x(), kCentre.x() + std::sqrt(76.5 * 76.5 - 1.5 * 1.5), 1e-9);
    EXPECT_NEAR(s[1].outerStart.y(), kCentre.y() + 1.5, 1e-9);
}

TEST(DonutChart, OneValueIsAWholeRingAndZerosDrawNothing)
{
    const QList<DonutSection> one = donutSections({0, 7, 0}, {}, kCentre);
    EXPECT_FALSE(one[0].visible);
    EXPECT_TRUE(one[1].visible);
    EXPECT_TRUE(one[1].fullRing);
    EXPECT_DOUBLE_EQ(one[1].sweep, 360);
    // The top is where a section would start and have its gap, so a hit there shows that a single
    // value closes the ring.
    EXPECT_EQ(donutSectionAt(one, kCentre, at(60, -90)), 1);  // no gap in a whole ring

    for (const QList<DonutSection>& none : {donutSections({0, 0, 0}, {}, kCentre), donutSections({}, {}, kCentre)}) {
        for (const DonutSection& s : none)
            EXPECT_FALSE(s.visible);
        EXPECT_EQ(donutSectionAt(none, kCentre, at(60, 0)), -1);
    }
    // A negative value takes no share of the ring.
    const QList<DonutSection> negative = donutSections({-5, 1, 1}, {}, kCentre);
    // The negative value counts as zero in the total too, so the other two share the whole ring,
    // 180 degrees each.
    EXPECT_FALSE(negative[0].visible);
    EXPECT_DOUBLE_EQ(negative[1].sweep, 180);
}

TEST(DonutChart, AThinSectionNarrowsToAPointOrVanishes)
{
    // 3° of 360: the two edges, 3 px apart, meet inside the ring before the hole.
    const QList<DonutSection> thin = donutSections({1, 119}, {}, kCentre);
    EXPECT_TRUE(thin[0].visible);
    EXPECT_DOUBLE_EQ(thin[0].innerArcRadius, 0);
    const double apex = std::hypot(thin[0].innerCenter.x() - kCentre.x(), thin[0].innerCenter.y() - kCentre.y());
    // An edge 1.5 from its radial line meets the other one on the middle line, 1.5 degrees from
    // either side. That is 1.5 / sin(1.5°), about 57.3 from the centre: beyond the hole at 52.7
    // and inside the rim at 76.5.
    EXPECT_NEAR(apex, 1.5 / std::sin(1.5 * std::numbers::pi / 180), 1e-9);
    EXPECT_GT(apex, 52.7);
    EXPECT_LT(apex, 52.7 + 23.8);
    // A share thinner than the gap at the outer edge is not drawn at all.
    const QList<DonutSection> gone = donutSections({1, 999}, {}, kCentre);
    // One of 1000 is 0.36 degrees, about half a pixel along the rim at 76.5, far less than the 3
    // pixels the gap takes away.
    EXPECT_FALSE(gone[0].visible);
    EXPECT_TRUE(gone[1].visible);
}

TEST(DonutChart, TheSectionUnderAPointer)
{
    // Four quarters: 0 top-right, 1 bottom-right, 2 bottom-left, 3 top-left.
    QList<DonutSection> s = donutSections({1, 1, 1, 1}, {}, kCentre);
    EXPECT_EQ(donutSectionAt(s, kCentre, at(64, -45)), 0);
    EXPECT_EQ(donutSectionAt(s, kCentre, at(64, 45)), 1);
    EXPECT_EQ(donutSectionAt(s, kCentre, at(64, 135)), 2);
    EXPECT_EQ(donutSectionAt(s, kCentre, at(64, 225)), 3);
    EXPECT_EQ(donutSectionAt(s, kCentre, at(40, 45)), -1);  // the hole
    EXPECT_EQ(donutSectionAt(s, kCentre, kCentre), -1);
    EXPECT_EQ(donutSectionAt(s, kCentre, at(80, 45)), -1);  // outside
    EXPECT_EQ(donutSectionAt(s, kCentre, kCentre + QPointF(64, 1)), -1);  // the gap at 0°
    EXPECT_EQ(donutSectionAt(s, kCentre, kCentre + QPointF(64, 2)), 1);   // just past it
    EXPECT_EQ(donutSectionAt(s, kCentre, kCentre + QPointF(-1, -64)), -1);  // the gap at the top

    // The touched section is thicker, and is touched out to its own edge.
    const QPointF rim = at(52.7 + 26, 45);
    EXPECT_EQ(donutSectionAt(s, kCentre, rim), -1);
    s = donutSections({1, 1, 1, 1}, {23.8, 28.9, 23.8, 23.8}, kCentre);
    EXPECT_DOUBLE_EQ(s[1].outerRadius, 52.7 + 28.9);
    EXPECT_EQ(donutSectionAt(s, kCentre, rim), 1);
    EXPECT_EQ(donutSectionAt(s, kCentre, at(52.7 + 26, -45)), -1);

    // Only an interaction touches; leaving or lifting touches none.
    EXPECT_EQ(donutTouch(s, kCentre, at(64, 45), true), 1);
    EXPECT_EQ(donutTouch(s, kCentre, at(64, 45), false), -1);
    EXPECT_EQ(donutTouch(s, kCentre, at(30, 45), true), -1);
}

TEST(DonutChart, LegendSharesRoundHalvesAwayFromZero)
{
    EXPECT_EQ(legendShare(1, 3), "33%");
    EXPECT_EQ(legendShare(2, 3), "67%");
    // Rounding ties to even would turn 12.5 into 12, so this case is the one that tells the two
    // rules apart; 37.5 gives 38 under both.
    EXPECT_EQ(legendShare(1, 8), "13%");  // 12.5
    EXPECT_EQ(legendShare(3, 8), "38%");  // 37.5
    // A total of zero has to answer 0% instead of dividing by it, whatever the value is.
    EXPECT_EQ(legendShare(0, 0), "0%");
    EXPECT_EQ(legendShare(5, 0), "0%");
    EXPECT_EQ(legendShare(4, 4), "100%");
    EXPECT_EQ(legendShare(1, 10), "10%");  // a total above the points' sum
    EXPECT_EQ(legendShare(0.004, 1), "0%");
}

TEST(DonutChart, PaletteRepeatsAfterNineAndTheLegendMovesUnderBelow360)
{
    EXPECT_EQ(paletteIndex(0), 0);
    EXPECT_EQ(paletteIndex(8), 8);
    EXPECT_EQ(paletteIndex(9), 0);  // the tenth point
    EXPECT_EQ(AppColors::palette[paletteIndex(9)], AppColors::palette[0]);
    EXPECT_FALSE(legendBeside(359));
    EXPECT_FALSE(legendBeside(359.9));
    EXPECT_TRUE(legendBeside(360));
    // A width without bounds counts as wide enough.
    EXPECT_TRUE(legendBeside(std::numeric_limits<double>::infinity()));
}

TEST(KpiCardFace, ChangePillDotOrNothing)
{
    // One row holds a tone and an optional change, followed by the face expected from them. A
    // colour left out means that the face has to report a muted tone, and its toneColor is then
    // not compared.
    struct Case {
        const char* name;
        QString tone;
        std::optional<double> change;
        bool pill;
        bool rising;
        const char* text;
        bool dot;
        std::optional<QRgb> color;  // none: on-surface-variant
    };
    // A change, even 0.0, brings the pill; without one, a dot appears unless the tone is neutral.
    // The text has no sign, because the direction is given by rising, and zero counts as rising.
    // Below ten it has one decimal, from ten on none.
    const std::vector<Case> cases = {
        // printf would round the tie 3.25 to even and show 3.2.
        {"falling", KpiTone::negative, -3.25, true, false, "3.3%", false, AppColors::negative},
        {"from ten without decimals", KpiTone::positive, 12.4, true, true, "12%", false, AppColors::positive},
        {"a half from ten up", KpiTone::positive, 12.5, true, true, "13%", false, AppColors::positive},
        {"just below ten", KpiTone::positive, 9.94, true, true, "9.9%", false, AppColors::positive},
        {"no change", KpiTone::neutral, 0.0, true, true, "0.0%", false, std::nullopt},
        // The pill takes the tone's colour, not the sign's.
        {"good news falling", KpiTone::positive, -5.0, true, false, "5.0%", false, AppColors::positive},
        {"bad news rising", KpiTone::negative, 40.0, true, true, "40%", false, AppColors::negative},
        {"another tone", QStringLiteral("warning"), 2.0, true, true, "2.0%", false, std::nullopt},
        {"neutral without change", KpiTone::neutral, std::nullopt, false, true, "", false, std::nullopt},
        {"positive without change", KpiTone::positive, std::nullopt, false, true, "", true, AppColors::positive},
        {"another tone without change", QStringLiteral("warning"), std::nullopt, false, true, "", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kpi kpi;
        kpi.title = QStringLiteral("Giving");
        kpi.value = QStringLiteral("KES 1,500");
        kpi.tone = c.tone;
        kpi.changePercent = c.change;
        const KpiFace face = kpiFace(kpi);
        EXPECT_EQ(face.showPill, c.pill);
        EXPECT_EQ(face.showDot, c.dot);
        EXPECT_EQ(face.changeText, QString::fromLatin1(c.text));
        // Without a pill no direction is shown, so the value of rising in those rows is a filler
        // and is not compared.
        if (c.pill) {
            EXPECT_EQ(face.rising, c.rising);
        }
        EXPECT_EQ(face.mutedTone, !c.color.has_value());
        if (c.color) {
            EXPECT_EQ(face.toneColor, QColor::fromRgba(*c.color));
        }
    }
}
