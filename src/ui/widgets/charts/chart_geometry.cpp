/*
 * Turns chart records and an item's size into geometry ready to draw: rectangles, label positions,
 * SVG path strings and ring sections. It paints nothing and keeps no state. The bar, comparison
 * and trend builders first cut the plot out of the size, then make the axis, then place values
 * against that axis's own limits, so that marks and grid lines agree. The hit tests take the built
 * geometry and return an index or -1. Coordinates have y growing downwards, and angles are degrees
 * clockwise from the right.
 */
#include "ui/widgets/charts/chart_geometry.h"

#include "ui/theme/app_colors.h"
#include "core/utils/fmt.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace ChartGeometry {

namespace {

// ln 10 as the axis rule divides by it: log10 would give exactly 3 for 1000, where this
// quotient lands just below and keeps the axis at 1200 instead of 2000.
constexpr double kLn10 = 2.302585092994046;

constexpr double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
constexpr double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

QString num(double v)
{
    // Three decimals are far below a pixel; -0 would read as an odd "-0.000".
    const double rounded = std::round(v * 1000.0) / 1000.0;
    // For example -0.0002 rounds to -0 and is written as "0.000".
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 3);
}

QString point(QPointF p)
{
    return num(p.x()) + QLatin1Char(',') + num(p.y());
}

QRectF plotArea(QSizeF size, double left, double bottom, double right = 0)
{
    // The plot starts at the top edge and gives up room at the left, bottom and right. An item
    // smaller than those margins gets a plot of zero size rather than a negative one.
    return QRectF(left, 0, std::max(0.0, size.width() - left - right), std::max(0.0, size.height() - bottom));
}

QRectF barRect(double x, double width, double value, double max, const QRectF& plot)
{
    // Negative values give a bar of zero height, and values above the axis stop at its top. The
    // max must not be below 0, as std::clamp needs ordered bounds; the axis built from 0 ensures
    // that.
    const double top = valueY(std::clamp(value, 0.0, max), 0, max, plot);
    return QRectF(x, top, width, plot.bottom() - top);
}

// The index of the bar (anything with a rect) whose centre is nearest in x to the point
// among those within slop of it, or -1.
template <typename Bars>
int nearestHit(const Bars& bars, QPointF p, double slop)
{
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < bars.size(); ++i) {
        const QRectF& r = bars[i].rect;
        // The slop widens the rectangle on all four sides, so with a positive slop even a bar of
        // zero height can be hit.
        if (!r.adjusted(-slop, -slop, slop, slop).contains(p))
            continue;
        const double distance = std::abs(p.x() - r.center().x());
        // The strict comparison keeps the earlier bar when two centres are equally near.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

QPointF polar(QPointF centre, double radius, double angleDegrees)
{
    const double a = radians(angleDegrees);
    // As y grows downwards, 90 degrees lies below the centre and -90 above it.
    return {centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a)};
}

}  // namespace

// The top of an axis: the largest value plus 15 percent, rounded up to a whole multiple of its
// power of ten. For 430 the power is 100, 4.3 * 1.15 is 4.945, and the result is 500. For 1000 the
// power is also 100, as explained at kLn10, so 11.5 goes up to 12 and gives 1200.
double niceMax(const QList<double>& values)
{
    double largest = 0;
    for (const double v : values)
        if (v > largest)
            largest = v;
    // Empty, zero and negative input falls back to 10, as does an infinite value. A NaN fails the
    // comparison in the loop and is passed over.
    if (!(largest > 0) || !std::isfinite(largest))
        return 10;
    const double e = std::floor(std::log(largest) / kLn10);
    const double m = std::pow(10.0, e);
    return std::ceil(largest / m * 1.15) * m;
}

double trendMin(const QList<double>& values)
{
    double smallest = 0;
    if (!values.isEmpty())
        smallest = *std::min_element(values.begin(), values.end());
    // Leaves some room under the lowest value: 137 gives 109.6, floored to 100. Small or negative
    // values end at 0.
    return std::max(0.0, std::floor(smallest * 0.8 / 10.0) * 10.0);
}

double valueY(double value, double min, double max, const QRectF& plot)
{
    const double span = max - min;
    // An empty or NaN span would divide badly, so everything sits on the bottom line. Otherwise
    // the value is not clamped: one outside the range lands outside the plot unless the caller
    // limits it first.
    if (!(span > 0))
        return plot.bottom();
    return plot.bottom() - (value - min) / span * plot.height();
}

Axis axis(double min, double max, const QRectF& plot, bool dropBottom)
{
    Axis a;
    a.min = min;
    // A max that is not above min is replaced, so the span stays positive. Callers must therefore
    // scale with the returned max, not the one they passed in.
    a.max = max > min ? max : min + 10;
    // For 0 to 1200 the step is 300: grid lines at 300, 600 and 900, and labels at 0, 300, 600 and
    // 900. The top value gets no label, and dropBottom removes the 0 as well.
    const double interval = (a.max - a.min) / 4.0;
    for (int k = 0; k <= 4; ++k) {
        const double value = a.min + k * interval;
        const double y = valueY(value, a.min, a.max, plot);
        if (k > 0 && k < 4)
            a.gridYs.append(y);
        if (k == 4 || (k == 0 && dropBottom))
            continue;
        a.labels.append({y, Fmt::compact(value)});
    }
    return a;
}

QString firstWords(const QString& label, int n)
{
    // Two spaces in a row make an empty word that counts towards n.
    return label.split(QLatin1Char(' ')).mid(0, n).join(QLatin1Char(' '));
}

bool labelsBar(int index, int labelEvery)
{
    // The floor of 1 avoids a remainder by zero; a step of 0 or less labels each bar.
    return index % std::max(1, labelEvery) == 0;
}

double barWidth(int count)
{
    return count < 11 ? 22 : 14;
}

QList<double> spreadAround(double left, double width, int count, double itemWidth)
{
    QList<double> xs;
    if (count <= 0)
        return xs;
    // The free width is shared out with half a gap at either end. Two items of 20 in a width of
    // 100 leave gaps of 30 and start at 15 and 65. If the items do not fit, the gap turns negative
    // and they overlap.
    const double space = (width - count * itemWidth) / count;
    for (int i = 0; i < count; ++i)
        xs.append(left + space / 2 + i * (itemWidth + space));
    return xs;
}

QString topRoundedBarPath(const QRectF& rect, double radius)
{
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return {};
    // The corner may use the full height because only the top is rounded: a bar 22 wide and 3 high
    // with a radius of 8 gets corners of 3.
    const double r = std::max(0.0, std::min({radius, rect.width() / 2, rect.height()}));
    const double l = rect.left(), t = rect.top(), w = rect.width(), b = rect.bottom();
    // The final 1 is the sweep flag, which turns the corner clockwise on screen, the way the
    // outline runs. The text ends before the arc's end point, so a point must follow it.
    const QString arc = QStringLiteral(" A %1 %1 0 0 1 ").arg(num(r));
    return QStringLiteral("M ") + point({l, b}) + QStringLiteral(" L ") + point({l, t + r}) + arc + point({l + r, t})
           + QStringLiteral(" L ") + point({l + w - r, t}) + arc + point({l + w, t + r}) + QStringLiteral(" L ")
           + point({l + w, b}) + QStringLiteral(" Z");
}

QString roundedBarPath(const QRectF& rect, double radius)
{
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return {};
    // With all four corners rounded, two share the height, hence half of it: a bar 10 wide and 4
    // high gets at most 2.
    const double r = std::max(0.0, std::min({radius, rect.width() / 2, rect.height() / 2}));
    const double l = rect.left(), t = rect.top(), w = rect.width(), b = rect.bottom();
    const QString arc = QStringLiteral(" A %1 %1 0 0 1 ").arg(num(r));
    return QStringLiteral("M ") + point({l, b - r}) + QStringLiteral(" L ") + point({l, t + r}) + arc + point({l + r, t})
           + QStringLiteral(" L ") + point({l + w - r, t}) + arc + point({l + w, t + r}) + QStringLiteral(" L ")
           + point({l + w, b - r}) + arc + point({l + w - r, b}) + QStringLiteral(" L ") + point({l + r, b}) + arc
           + point({l, b - r}) + QStringLiteral(" Z");
}

BarChart barChart(const QList<ChartPoint>& points, double max, QSizeF size, int labelEvery)
{
    BarChart chart;
    chart.plot = plotArea(size, kBarLeftReserve, kBarBottomReserve);
    chart.axis = axis(0, max, chart.plot, false);
    chart.barWidth = barWidth(points.size());
    chart.radius = chart.barWidth / 2.6;
    const QList<double> xs = spreadAround(chart.plot.left(), chart.plot.width(), points.size(), chart.barWidth);
    for (int i = 0; i < points.size(); ++i) {
        Bar bar;
        bar.label = points[i].label;
        bar.value = points[i].value;
        // Scales with the axis's max, which differs from the argument when that was not above 0.
        bar.rect = barRect(xs[i], chart.barWidth, bar.value, chart.axis.max, chart.plot);
        // The back fills the whole plot height whatever the value, so it shows even behind a bar
        // of 0.
        bar.back = QRectF(xs[i], chart.plot.top(), chart.barWidth, chart.plot.height());
        bar.path = topRoundedBarPath(bar.rect, chart.radius);
        bar.backPath = topRoundedBarPath(bar.back, chart.radius);
        chart.bars.append(bar);
        if (labelsBar(i, labelEvery))
            chart.bottomLabels.append({xs[i] + chart.barWidth / 2, firstWords(bar.label, 1)});
    }
    return chart;
}

int barAt(const BarChart& chart, QPointF p)
{
    return nearestHit(chart.bars, p, kBarTouchSlop);
}

double comparisonMax(const QList<MonthComparisonPoint>& points)
{
    QList<double> values;
    // Both years go into one list, so that their bars share a scale and can be compared.
    for (const MonthComparisonPoint& p : points)
        values << p.thisYear << p.lastYear;
    return niceMax(values);
}

ComparisonChart comparisonChart(const QList<MonthComparisonPoint>& points, double max, QSizeF size)
{
    ComparisonChart chart;
    chart.plot = plotArea(size, kBarLeftReserve, kComparisonBottomReserve);
    chart.axis = axis(0, max, chart.plot, false);
    const double pairWidth = 2 * kPairBarWidth + kPairSpace;
    const QList<double> xs = spreadAround(chart.plot.left(), chart.plot.width(), points.size(), pairWidth);
    for (int i = 0; i < points.size(); ++i) {
        const MonthComparisonPoint& p = points[i];
        // Last year comes first and so stands on the left. Month i thus fills bars 2i and 2i + 1,
        // and pairBarAt returns such a bar index, not a month; the bar itself carries the month.
        for (const bool thisYear : {false, true}) {
            PairBar bar;
            bar.month = i;
            bar.thisYear = thisYear;
            bar.value = thisYear ? p.thisYear : p.lastYear;
            const double x = xs[i] + (thisYear ? kPairBarWidth + kPairSpace : 0);
            bar.rect = barRect(x, kPairBarWidth, bar.value, chart.axis.max, chart.plot);
            bar.path = roundedBarPath(bar.rect, kPairRadius);
            chart.bars.append(bar);
        }
        if (i % 2 == 0)
            chart.bottomLabels.append({xs[i] + pairWidth / 2, p.month});
    }
    return chart;
}

int pairBarAt(const ComparisonChart& chart, QPointF p)
{
    return nearestHit(chart.bars, p, kBarTouchSlop);
}

QList<CubicSegment> monotoneCurve(const QList<QPointF>& points, double smoothness)
{
    const int n = points.size();
    QList<CubicSegment> segments;
    if (n < 2)
        return segments;
    // A tangent component is flat where its neighbours' steps differ in sign (or one is
    // level), and never longer than the shorter step, so control points stay between
    // the ends of their segment.
    const auto limit = [](double tangent, double before, double after) {
        if (before * after <= 0)
            return 0.0;
        const double bound = std::min(std::abs(before), std::abs(after));
        return std::clamp(tangent, -bound, bound);
    };
    QList<QPointF> tangents;
    for (int i = 0; i < n; ++i) {
        const QPointF prev = points[std::max(i - 1, 0)];
        const QPointF next = points[std::min(i + 1, n - 1)];
        // Half the way between the two neighbours, scaled down by the smoothness. At either end
        // the missing neighbour is the point itself, so the tangent comes from the one step there
        // is.
        QPointF t = (next - prev) / 2.0 * smoothness;
        if (i > 0 && i < n - 1) {
            const QPointF before = points[i] - prev;
            const QPointF after = next - points[i];
            // For heights 0, 10 and 10.5 with smoothness 0.3 the middle tangent would be 1.575;
            // the shorter step limits it to 0.5, so the curve does not overshoot.
            t = QPointF(limit(t.x(), before.x(), after.x()), limit(t.y(), before.y(), after.y()));
        }
        tangents.append(t);
    }
    // Gives n - 1 segments. A segment holds no start of its own: it begins at the previous point,
    // which cubicAt has to be given separately.
    for (int i = 1; i < n; ++i)
        segments.append({points[i - 1] + tangents[i - 1], points[i] - tangents[i], points[i]});
    return segments;
}

QPointF cubicAt(QPointF start, const CubicSegment& s, double t)
{
    const double u = 1 - t;
    // The weights sum to 1: t = 0 gives the start, t = 1 the end, and t = 0.5 weighs the four
    // points 1/8, 3/8, 3/8 and 1/8.
    return u * u * u * start + 3 * u * u * t * s.control1 + 3 * u * t * t * s.control2 + t * t * t * s.end;
}

TrendChart trendChart(const QList<ChartPoint>& points, double min, double max, QSizeF size)
{
    TrendChart chart;
    chart.plot = plotArea(size, kTrendLeftReserve, kTrendBottomReserve, kTrendRightInset);
    chart.axis = axis(min, max, chart.plot, true);
    const int n = points.size();
    // Starts at the bottom and moves up to the highest point, the smallest y; without points it
    // stays at the bottom.
    chart.areaTop = chart.plot.bottom();
    for (int i = 0; i < n; ++i) {
        // A single point goes in the middle, as n - 1 would divide by zero.
        const double x = n == 1 ? chart.plot.center().x() : chart.plot.left() + i * chart.plot.width() / (n - 1);
        const double y = valueY(std::clamp(points[i].value, chart.axis.min, chart.axis.max), chart.axis.min, chart.axis.max, chart.plot);
        chart.points.append({x, y});
        chart.areaTop = std::min(chart.areaTop, y);
        if (i % 3 == 0)
            chart.bottomLabels.append({x, firstWords(points[i].label, 2)});
    }
    chart.curve = monotoneCurve(chart.points, 0.3);
    // One point yields no line or area, but it stays in the list and can still be touched.
    if (n >= 2) {
        QString path = QStringLiteral("M ") + point(chart.points.first());
        for (const CubicSegment& s : chart.curve)
            path += QStringLiteral(" C ") + point(s.control1) + QLatin1Char(' ') + point(s.control2) + QLatin1Char(' ') + point(s.end);
        chart.linePath = path;
        // Closes the curve along the plot's bottom edge, so the fill lies between the line and the
        // axis.
        chart.areaPath = path + QStringLiteral(" L ") + point({chart.points.last().x(), chart.plot.bottom()}) + QStringLiteral(" L ")
                         + point({chart.points.first().x(), chart.plot.bottom()}) + QStringLiteral(" Z");
    }
    return chart;
}

int trendPointAt(const TrendChart& chart, QPointF p)
{
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < chart.points.size(); ++i) {
        // Just the horizontal distance counts, so a touch far above or below the line still finds
        // its point. On a tie the earlier point wins.
        const double distance = std::abs(chart.points[i].x() - p.x());
        if (distance <= kTrendTouchSlop && distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

QList<DonutSection> donutSections(const QList<double>& values, const QList<double>& thickness, QPointF centre)
{
    QList<double> shares;
    double sum = 0;
    int withValue = 0;
    for (const double v : values) {
        // Negative and non-finite values count as 0 but keep their place, so a section's index
        // matches the input. Values 30, 10 and 0 give sweeps of 270, 90 and 0.
        const double share = std::isfinite(v) && v > 0 ? v : 0;
        shares.append(share);
        sum += share;
        if (share > 0)
            ++withValue;
    }
    const double halfGap = kDonutGap / 2;
    QList<DonutSection> sections;
    double angle = kDonutStart;
    for (int i = 0; i < shares.size(); ++i) {
        DonutSection s;
        s.index = i;
        s.innerRadius = kDonutHole;
        // A thickness list shorter than the values is allowed; the rest take the default.
        s.outerRadius = kDonutHole + (i < thickness.size() ? thickness[i] : kDonutThickness);
        s.startAngle = angle;
        s.sweep = sum > 0 ? shares[i] / sum * 360.0 : 0;
        angle += s.sweep;
        s.innerCenter = centre;
        // A lone section has no neighbour to be parted from, so it becomes a closed ring without a
        // gap. The inner sweep is negative, since the outline returns along the hole the opposite
        // way.
        if (s.sweep > 0 && withValue == 1) {
            s.visible = true;
            s.fullRing = true;
            s.outerStartAngle = s.startAngle;
            s.outerSweep = 360;
            s.innerArcRadius = s.innerRadius;
            s.innerStartAngle = s.startAngle;
            s.innerSweep = -360;
        } else if (s.sweep > 0) {
            // The edges run 1.5 px off the radial lines, so the gap keeps its width.
            const double outerInset = degrees(std::asin(std::min(1.0, halfGap / s.outerRadius)));
            const double innerInset = degrees(std::asin(std::min(1.0, halfGap / s.innerRadius)));
            s.outerStartAngle = s.startAngle + outerInset;
            s.outerSweep = s.sweep - 2 * outerInset;
            // A section narrower than the gap at the outer edge is not drawn, but it keeps its
            // entry in the list.
            s.visible = s.outerSweep > 0;
            if (s.sweep - 2 * innerInset > 0) {
                s.innerArcRadius = s.innerRadius;
                s.innerStartAngle = s.startAngle + s.sweep - innerInset;
                s.innerSweep = -(s.sweep - 2 * innerInset);
            } else {
                // Too thin at the hole: the two edges meet inside the ring.
                const double middle = s.startAngle + s.sweep / 2;
                // The two inset edges cross at this distance from the centre: for a sweep of 4
                // degrees, 1.5 / sin(2°) is about 43 px. The sweep is above 0 and at most 180
                // here, so the sine is not zero.
                s.innerCenter = polar(centre, halfGap / std::sin(radians(s.sweep / 2)), middle);
                s.innerArcRadius = 0;
                s.innerStartAngle = middle;
                s.innerSweep = 0;
            }
        }
        s.outerStart = polar(centre, s.outerRadius, s.outerStartAngle);
        s.innerStart = polar(s.innerCenter, s.innerArcRadius, s.innerStartAngle);
        sections.append(s);
    }
    return sections;
}

int donutSectionAt(const QList<DonutSection>& sections, QPointF centre, QPointF p)
{
    const QPointF d = p - centre;
    const double r = std::hypot(d.x(), d.y());
    const double phi = degrees(std::atan2(d.y(), d.x()));
    const double halfGap = kDonutGap / 2;
    for (const DonutSection& s : sections) {
        if (!s.visible || r < s.innerRadius || r > s.outerRadius)
            continue;
        if (s.fullRing)
            return s.index;
        // Brings the angle past the section's start into 0 to 360, as atan2 may return less than
        // the start: -170 against a start of -90 gives -80, then 280.
        const double alpha = std::fmod(std::fmod(phi - s.startAngle, 360.0) + 360.0, 360.0);
        if (alpha > s.sweep)
            continue;
        const double beta = s.sweep - alpha;
        // Within 1.5 px of either edge's radial line is the gap.
        if (alpha <= 90 && r * std::sin(radians(alpha)) < halfGap)
            continue;
        if (beta <= 90 && r * std::sin(radians(beta)) < halfGap)
            continue;
        return s.index;
    }
    return -1;
}

int donutTouch(const QList<DonutSection>& sections, QPointF centre, QPointF p, bool interaction)
{
    if (!interaction)
        return -1;
    return donutSectionAt(sections, centre, p);
}

QString legendShare(double value, double total)
{
    if (total == 0 || !std::isfinite(total) || !std::isfinite(value))
        return QStringLiteral("0%");
    // Shares are rounded one by one, so a legend need not add up to 100: three equal parts show
    // 33% each.
    return QString::number(static_cast<qint64>(std::round(value / total * 100.0))) + QLatin1Char('%');
}

bool legendBeside(double width)
{
    // A width that is not finite sets no limit, so the legend goes beside the chart.
    return !std::isfinite(width) || width >= kLegendBesideFrom;
}

int paletteIndex(int index)
{
    const int n = static_cast<int>(AppColors::palette.size());
    // The remainder of a negative index is negative in C++, hence the added n: with 8 colours, -1
    // gives 7. The cast keeps n signed, as an unsigned n would turn -1 into a huge number.
    return ((index % n) + n) % n;
}

QString kpiChangeText(double changePercent)
{
    // The sign is dropped from the text; kpiFace carries the direction in rising. The limit is
    // tested before rounding, so 9.96 reads "10.0%" while 10 reads "10%".
    const double change = std::abs(changePercent);
    // Rounded on the value itself: printf would give 3.2 for 3.25, a tie it breaks to even.
    if (change < 10)
        return QString::number(std::round(change * 10.0) / 10.0, 'f', 1) + QLatin1Char('%');
    return QString::number(std::round(change), 'f', 0) + QLatin1Char('%');
}

KpiFace kpiFace(const Kpi& kpi)
{
    KpiFace face;
    // The colour follows the tone, not the sign of the change, so a falling figure can still be
    // shown as positive. Any other tone keeps the face's defaults.
    if (kpi.tone == KpiTone::positive) {
        face.toneColor = QColor::fromRgba(AppColors::positive);
        face.mutedTone = false;
    } else if (kpi.tone == KpiTone::negative) {
        face.toneColor = QColor::fromRgba(AppColors::negative);
        face.mutedTone = false;
    }
    // A finite change shows the pill, and 0 counts as rising. Without one, a dot carries the tone
    // instead, unless that is neutral.
    if (kpi.changePercent && std::isfinite(*kpi.changePercent)) {
        face.showPill = true;
        face.rising = *kpi.changePercent >= 0;
        face.changeText = kpiChangeText(*kpi.changePercent);
    } else {
        face.showDot = kpi.tone != KpiTone::neutral;
    }
    return face;
}

}  // namespace ChartGeometry
