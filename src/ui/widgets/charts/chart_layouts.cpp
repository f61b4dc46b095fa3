/*
 * Feeds chart data to QML as geometry that moves smoothly when the data changes. Setting points
 * flattens what is drawn, axis limits included, into one list of numbers, the target. The base
 * class blends from the numbers now shown towards that target and calls the subclass's relayout()
 * at every step. That reads the blended list back by slot, calls the ChartGeometry functions and
 * rebuilds the maps that QML reads. The code filling the target and the relayout() reading it must
 * therefore agree on the slot order, and the points must be stored before setTarget(), which can
 * call relayout() at once.
 */
#include "ui/widgets/charts/chart_layouts.h"

#include "ui/widgets/charts/chart_data.h"

#include <QVariantAnimation>

#include <cmath>

using namespace ChartGeometry;

namespace {

QVariantMap rectMap(const QRectF& r)
{
    return {{QStringLiteral("x"), r.x()}, {QStringLiteral("y"), r.y()}, {QStringLiteral("width"), r.width()}, {QStringLiteral("height"), r.height()}};
}

}  // namespace

// --- ChartLayout ---------------------------------------------------------------------------

ChartLayout::ChartLayout(int durationMs, QEasingCurve::Type easing, QObject* parent)
    : QObject(parent), m_durationMs(durationMs), m_animation(new QVariantAnimation(this))
{
    // The animated value is only the eased fraction from 0 to 1. step() applies it to the whole
    // list, so one animation moves any number of slots.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(easing);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& t) { step(t.toDouble()); });
    connect(m_animation, &QAbstractAnimation::stateChanged, this, &ChartLayout::animatingChanged);
}

ChartLayout::~ChartLayout() = default;

// A resize leaves the target and the animation alone: refresh() lays out the numbers shown at this
// moment in the new box, and a running animation carries on from there.
void ChartLayout::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    Q_EMIT sizeChanged();
    refresh();
}

void ChartLayout::setHeight(double height)
{
    if (height == m_height)
        return;
    m_height = height;
    Q_EMIT sizeChanged();
    refresh();
}

bool ChartLayout::animating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

// Values set before this point are drawn in their final place without an animation. m_complete has
// to be set first, because refresh() does nothing while it is false.
void ChartLayout::componentComplete()
{
    m_complete = true;
    m_shown = m_to;
    refresh();
}

// Start value of a slot the previous target did not have, so a new bar grows up from 0. A subclass
// overrides it when 0 is not the right place to come from.
double ChartLayout::enterValue(int, const QList<double>&) const
{
    return 0;
}

// Moves the chart from what it shows now to a new list of numbers. Slots are matched by position:
// going from [110, 95] to [1200, 95, 1000], the third slot starts at enterValue() and the second
// stays still. Slots beyond the end of a shorter target are dropped at once, not animated away.
void ChartLayout::setTarget(const QList<double>& target)
{
    // The same target again must not restart an animation already on its way there, nor redraw a
    // chart that has arrived.
    if (target == m_to && (animating() || m_shown == m_to))
        return;
    m_to = target;
    if (!m_complete) {
        m_shown = m_to;
        return;
    }
    // Stopping before copying m_shown makes a change in mid-animation start from the in-between
    // numbers on screen, so nothing jumps.
    m_animation->stop();
    m_from = m_shown;
    for (int slot = static_cast<int>(m_from.size()); slot < m_to.size(); ++slot)
        m_from.append(enterValue(slot, m_to));
    m_from.resize(m_to.size());
    // Nothing is left to move, for instance when only trailing slots went away, but the layout
    // still has to be rebuilt for the new number of slots.
    if (m_from == m_to) {
        step(1);
        return;
    }
    // Brings m_shown to the new length and redraws before the animation starts, so relayout() does
    // not pair the new points with the old slots.
    step(0);
    m_animation->start();
}

// Sets each slot to from + (to − from) × t: a bar going from 0 to 95 stands at 47.5 when t is 0.5.
void ChartLayout::step(double t)
{
    m_shown.resize(m_to.size());
    for (int i = 0; i < m_to.size(); ++i)
        m_shown[i] = i < m_from.size() ? m_from[i] + (m_to[i] - m_from[i]) * t : m_to[i];
    refresh();
}

// The signal comes after relayout(), so a binding that reads the geometry in response gets the
// rebuilt one.
void ChartLayout::refresh()
{
    if (!m_complete)
        return;
    relayout();
    Q_EMIT geometryChanged();
}

// --- AxisChartLayout ------------------------------------------------------------------------

void AxisChartLayout::setPoints(const QVariantList& points)
{
    m_source = points;
    readPoints(points);
    Q_EMIT pointsChanged();
}

// Turns the axis parts shared by the axis charts into what QML reads. The grid lines become a
// single SVG path with one move and line pair per level: a plot from x 40 to 300 with a level at
// 50.5 gives "M 40.000,50.500 L 300.000,50.500". QString::number writes a decimal point in every
// locale, which the path syntax needs.
void AxisChartLayout::setAxisParts(const QRectF& plot, const Axis& axis, const QList<BottomLabel>& labels)
{
    m_plot = plot;
    m_levels.clear();
    for (const AxisLabel& l : axis.labels)
        m_levels.append(QVariantMap{{QStringLiteral("y"), l.y}, {QStringLiteral("text"), l.text}});
    m_gridPath.clear();
    for (const double y : axis.gridYs) {
        if (!m_gridPath.isEmpty())
            m_gridPath += QLatin1Char(' ');
        m_gridPath += QStringLiteral("M %1,%3 L %2,%3")
                          .arg(QString::number(plot.left(), 'f', 3), QString::number(plot.right(), 'f', 3), QString::number(y, 'f', 3));
    }
    m_bottomLabels.clear();
    for (const BottomLabel& l : labels)
        m_bottomLabels.append(QVariantMap{{QStringLiteral("x"), l.x}, {QStringLiteral("text"), l.text}});
}

// --- BarSeriesLayout -----------------------------------------------------------------------

BarSeriesLayout::BarSeriesLayout(QObject* parent) : AxisChartLayout(kDurationMs, QEasingCurve::OutCubic, parent) {}

// Slot 0 is the axis maximum and slot i + 1 the value of bar i: values 95 and 40 give [110, 95,
// 40]. With the maximum in the list, the axis scale glides along with the bars.
void BarSeriesLayout::readPoints(const QVariantList& points)
{
    m_points = ChartData::chartPoints(points);
    const QList<double> values = ChartData::values(m_points);
    QList<double> target{niceMax(values)};
    target.append(values);
    setTarget(target);
}

// Only the choice of labels changes, not a number in the target, so a plain redraw is enough.
void BarSeriesLayout::setLabelEvery(int every)
{
    if (every == m_labelEvery)
        return;
    m_labelEvery = every;
    Q_EMIT labelEveryChanged();
    refresh();
}

// Tests against the bars as last laid out, so during an animation the pointer hits what is on
// screen. The qualifier is needed because this method hides the function of the same name.
int BarSeriesLayout::barAt(double x, double y) const
{
    return ChartGeometry::barAt(m_chart, {x, y});
}

// The drawn copy carries the blended values and decides the shapes, while label and value in the
// maps come from m_points, so a reader of the map sees 95 and not 47.5 halfway through. Without
// any slots yet, the axis runs to 10.
void BarSeriesLayout::relayout()
{
    const QList<double>& shown = this->shown();
    QList<ChartPoint> drawn = m_points;
    for (int i = 0; i < drawn.size(); ++i)
        drawn[i].value = i + 1 < shown.size() ? shown[i + 1] : 0.0;
    m_chart = barChart(drawn, shown.isEmpty() ? 10.0 : shown[0], {width(), height()}, m_labelEvery);
    m_bars.clear();
    for (int i = 0; i < m_chart.bars.size(); ++i) {
        const Bar& bar = m_chart.bars[i];
        QVariantMap m = rectMap(bar.rect);
        m.insert(QStringLiteral("path"), bar.path);
        m.insert(QStringLiteral("backPath"), bar.backPath);
        m.insert(QStringLiteral("label"), m_points[i].label);
        m.insert(QStringLiteral("value"), m_points[i].value);
        m_bars.append(m);
    }
    setAxisParts(m_chart.plot, m_chart.axis, m_chart.bottomLabels);
}

// --- ComparisonLayout ----------------------------------------------------------------------

ComparisonLayout::ComparisonLayout(QObject* parent) : AxisChartLayout(kDurationMs, QEasingCurve::Linear, parent) {}

// Slot 0 is the axis maximum, then each month takes two: last year's value at 2i + 1 and this
// year's at 2i + 2, so the second month uses slots 3 and 4.
void ComparisonLayout::readPoints(const QVariantList& points)
{
    m_points = ChartData::comparisonPoints(points);
    QList<double> target{comparisonMax(m_points)};
    for (const MonthComparisonPoint& p : m_points)
        target << p.lastYear << p.thisYear;
    setTarget(target);
}

int ComparisonLayout::barAt(double x, double y) const
{
    return pairBarAt(m_chart, {x, y});
}

void ComparisonLayout::relayout()
{
    const QList<double>& shown = this->shown();
    QList<MonthComparisonPoint> drawn = m_points;
    for (int i = 0; i < drawn.size(); ++i) {
        drawn[i].lastYear = 2 * i + 1 < shown.size() ? shown[2 * i + 1] : 0.0;
        drawn[i].thisYear = 2 * i + 2 < shown.size() ? shown[2 * i + 2] : 0.0;
    }
    m_chart = comparisonChart(drawn, shown.isEmpty() ? 10.0 : shown[0], {width(), height()});
    m_bars.clear();
    for (const PairBar& bar : m_chart.bars) {
        // bar.month is used as a position in the points list; the month given to QML is the
        // point's own.
        const MonthComparisonPoint& p = m_points[bar.month];
        QVariantMap m = rectMap(bar.rect);
        m.insert(QStringLiteral("path"), bar.path);
        m.insert(QStringLiteral("thisYear"), bar.thisYear);
        m.insert(QStringLiteral("month"), p.month);
        m.insert(QStringLiteral("value"), bar.thisYear ? p.thisYear : p.lastYear);
        m_bars.append(m);
    }
    setAxisParts(m_chart.plot, m_chart.axis, m_chart.bottomLabels);
}

// --- TrendLayout ---------------------------------------------------------------------------

TrendLayout::TrendLayout(QObject* parent) : AxisChartLayout(kDurationMs, QEasingCurve::Linear, parent) {}

// Slots 0 and 1 are the two ends of the axis and slot i + 2 is point i: values 95 and 40 give [30,
// 110, 95, 40].
void TrendLayout::readPoints(const QVariantList& points)
{
    m_points = ChartData::chartPoints(points);
    const QList<double> values = ChartData::values(m_points);
    QList<double> target{trendMin(values), niceMax(values)};
    target.append(values);
    setTarget(target);
}

// Slot numbers follow readPoints(). With an axis starting at 30, a new point starts at 30, as 0
// would lie below the plot; the axis ends themselves start from 0.
double TrendLayout::enterValue(int slot, const QList<double>& target) const
{
    // A point new to the line rises from the bottom of the axis.
    return slot >= 2 && !target.isEmpty() ? target[0] : 0.0;
}

int TrendLayout::pointAt(double x, double y) const
{
    return trendPointAt(m_chart, {x, y});
}

void TrendLayout::relayout()
{
    const QList<double>& shown = this->shown();
    QList<ChartPoint> drawn = m_points;
    for (int i = 0; i < drawn.size(); ++i)
        drawn[i].value = i + 2 < shown.size() ? shown[i + 2] : 0.0;
    const double min = shown.size() >= 2 ? shown[0] : 0.0;
    const double max = shown.size() >= 2 ? shown[1] : 10.0;
    m_chart = trendChart(drawn, min, max, {width(), height()});
    m_dots.clear();
    for (int i = 0; i < m_chart.points.size(); ++i) {
        m_dots.append(QVariantMap{{QStringLiteral("x"), m_chart.points[i].x()},
                                  {QStringLiteral("y"), m_chart.points[i].y()},
                                  {QStringLiteral("label"), m_points[i].label},
                                  {QStringLiteral("value"), m_points[i].value},
                                  {QStringLiteral("last"), i == m_chart.points.size() - 1}});
    }
    setAxisParts(m_chart.plot, m_chart.axis, m_chart.bottomLabels);
}

// --- DonutLayout ---------------------------------------------------------------------------

DonutLayout::DonutLayout(QObject* parent) : ChartLayout(kDurationMs, QEasingCurve::Linear, parent) {}

// The legend and centre figures are computed from m_points on request and change at once, so they
// are announced before retarget() sets the sections moving.
void DonutLayout::setPoints(const QVariantList& points)
{
    m_source = points;
    m_points = ChartData::chartPoints(points);
    Q_EMIT pointsChanged();
    Q_EMIT figuresChanged();
    retarget();
}

// The total only affects the figures; the sections are sized from the point values, so no new
// target is needed.
void DonutLayout::setTotal(const QVariant& total)
{
    m_total = total;
    Q_EMIT totalChanged();
    Q_EMIT figuresChanged();
}

void DonutLayout::setSize(double size)
{
    setWidth(size);
    setHeight(size);
}

// All negative indices become -1, so going from one to another is no change. Moving within one
// section returns early too; a real change retargets, which animates the thickness.
void DonutLayout::setTouchedIndex(int index)
{
    if (index < 0)
        index = -1;
    if (index == m_touched)
        return;
    m_touched = index;
    Q_EMIT touchedIndexChanged();
    Q_EMIT figuresChanged();
    retarget();
}

// setPoints() keeps m_touched, so it can lie past the end of a shorter list. Readers go through
// here and get -1 in that case.
int DonutLayout::current() const
{
    return m_touched >= 0 && m_touched < m_points.size() ? m_touched : -1;
}

// A given total wins when it converts to a finite number, and that includes 0. Otherwise, as with
// text that is no number, the sum of the points is used.
double DonutLayout::wholeValue() const
{
    if (m_total.isValid() && !m_total.isNull()) {
        bool ok = false;
        const double total = m_total.toDouble(&ok);
        if (ok && std::isfinite(total))
            return total;
    }
    double sum = 0;
    for (const ChartPoint& p : m_points)
        sum += p.value;
    return sum;
}

QString DonutLayout::centerText() const
{
    const int i = current();
    return i >= 0 ? m_points[i].label : QString();
}

double DonutLayout::centerValue() const
{
    const int i = current();
    return i >= 0 ? m_points[i].value : wholeValue();
}

// Shares are taken of wholeValue(), so they need not add up to 100%: points of 50 and 30 with a
// total of 200 show 25% and 15%.
QVariantList DonutLayout::legend() const
{
    const double whole = wholeValue();
    const int touched = current();
    QVariantList rows;
    for (int i = 0; i < m_points.size(); ++i) {
        rows.append(QVariantMap{{QStringLiteral("label"), m_points[i].label},
                                {QStringLiteral("share"), legendShare(m_points[i].value, whole)},
                                {QStringLiteral("colorIndex"), paletteIndex(i)},
                                {QStringLiteral("touched"), i == touched}});
    }
    return rows;
}

void DonutLayout::touch(double x, double y, bool interaction)
{
    setTouchedIndex(donutTouch(m_sections, centre(), {x, y}, interaction));
}

// Two slots per point, the value at 2i and the thickness at 2i + 1: points 50 and 30 with the
// second touched give [50, 23.8, 30, 28.9]. There is no leading axis slot here.
void DonutLayout::retarget()
{
    const int touched = current();
    QList<double> target;
    for (int i = 0; i < m_points.size(); ++i)
        target << m_points[i].value << (i == touched ? kDonutTouchedThickness : kDonutThickness);
    setTarget(target);
}

void DonutLayout::relayout()
{
    const QList<double>& shown = this->shown();
    QList<double> values;
    QList<double> thickness;
    for (int i = 0; i + 1 < shown.size(); i += 2) {
        values.append(shown[i]);
        thickness.append(shown[i + 1]);
    }
    m_sections = donutSections(values, thickness, centre());
    m_sectionMaps.clear();
    for (const DonutSection& s : m_sections) {
        m_sectionMaps.append(QVariantMap{
            {QStringLiteral("visible"), s.visible},
            {QStringLiteral("fullRing"), s.fullRing},
            {QStringLiteral("colorIndex"), paletteIndex(s.index)},
            {QStringLiteral("outerRadius"), s.outerRadius},
            {QStringLiteral("innerRadius"), s.innerRadius},
            {QStringLiteral("outerStartAngle"), s.outerStartAngle},
            {QStringLiteral("outerSweep"), s.outerSweep},
            {QStringLiteral("outerStartX"), s.outerStart.x()},
            {QStringLiteral("outerStartY"), s.outerStart.y()},
            {QStringLiteral("innerStartX"), s.innerStart.x()},
            {QStringLiteral("innerStartY"), s.innerStart.y()},
            {QStringLiteral("innerCenterX"), s.innerCenter.x()},
            {QStringLiteral("innerCenterY"), s.innerCenter.y()},
            {QStringLiteral("innerArcRadius"), s.innerArcRadius},
            {QStringLiteral("innerStartAngle"), s.innerStartAngle},
            {QStringLiteral("innerSweep"), s.innerSweep},
        });
    }
}

// --- ChartGeometrySingleton ----------------------------------------------------------------

QVariantMap ChartGeometrySingleton::kpiFace(const QVariantMap& kpi) const
{
    const KpiFace face = ChartGeometry::kpiFace(ChartData::kpi(kpi));
    return {{QStringLiteral("toneColor"), face.toneColor},
            {QStringLiteral("mutedTone"), face.mutedTone},
            {QStringLiteral("showPill"), face.showPill},
            {QStringLiteral("rising"), face.rising},
            {QStringLiteral("changeText"), face.changeText},
            {QStringLiteral("showDot"), face.showDot}};
}
