#pragma once
// What the dashboard charts draw, as pure functions of the points and the size: axis
// ranges and levels, bar and pair rectangles, label choice, the trend curve, donut
// sections and the figures of a key-figure card. The QML views only draw it.
// Coordinates are pixels in the chart's own box, y growing downwards; angles are degrees,
// 0 pointing right and growing clockwise.
#include "data/models/dashboards.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace ChartGeometry {

// --- axes -------------------------------------------------------------------------------

// The top of a value axis: 10 when nothing is above 0, else the largest value's power of
// ten times the next whole number above largest ÷ power × 1.15 (95 gives 110, 1000 1200).
double niceMax(const QList<double>& values);
// The bottom of the trend's axis: floor(smallest × 0.8 ÷ 10) × 10, never below 0.
double trendMin(const QList<double>& values);

struct AxisLabel {
    double y = 0;  // of the level's line, the label's vertical centre
    QString text;
};

struct Axis {
    double min = 0;
    double max = 10;
    QList<double> gridYs;     // the three levels between the ends, dashed lines
    QList<AxisLabel> labels;  // the levels shown at the left
};

// Five levels from min to max, (max − min) ÷ 4 apart, labelled with Fmt::compact; the
// label at the top is always left out, the one at the bottom when dropBottom.
Axis axis(double min, double max, const QRectF& plot, bool dropBottom);
// The y of a value on a plot of the given range.
double valueY(double value, double min, double max, const QRectF& plot);

// --- labels ------------------------------------------------------------------------------

// The first n words of a label split at single spaces, joined with one space again.
QString firstWords(const QString& label, int n);
// Bar i carries a bottom label when i is divisible by labelEvery (taken as at least 1).
bool labelsBar(int index, int labelEvery);

struct BottomLabel {
    double x = 0;  // centre
    QString text;
};

// --- bars --------------------------------------------------------------------------------

inline constexpr double kBarLeftReserve = 40;
inline constexpr double kBarBottomReserve = 26;
inline constexpr double kComparisonBottomReserve = 24;
inline constexpr double kTrendLeftReserve = 36;
inline constexpr double kTrendBottomReserve = 24;
inline constexpr double kTrendRightInset = 12;  // room for the last point's dot and label
inline constexpr double kLabelGap = 8;         // between an axis and its labels
inline constexpr double kBarTouchSlop = 4;
inline constexpr double kTrendTouchSlop = 10;

// 22 px for fewer than 11 bars, else 14.
double barWidth(int count);
// The left edges of count items of the given width spread over [left, left + width]
// with equal space around each of them.
QList<double> spreadAround(double left, double width, int count, double itemWidth);
// SVG path of a bar with only its top corners rounded (radius clamped to the bar).
QString topRoundedBarPath(const QRectF& rect, double radius);
// SVG path of a bar with all four corners rounded (radius clamped to the bar).
QString roundedBarPath(const QRectF& rect, double radius);

struct Bar {
    QRectF rect;  // the value's bar, from 0 up
    QRectF back;  // the background bar, from 0 to the axis maximum
    QString path;
    QString backPath;
    QString label;
    double value = 0;
};

struct BarChart {
    QRectF plot;
    Axis axis;
    double barWidth = 22;
    double radius = 0;  // of the top corners, width ÷ 2.6
    QList<Bar> bars;
    QList<BottomLabel> bottomLabels;
};

// The bars of points on a chart of the given size, the axis from 0 to max.
BarChart barChart(const QList<ChartPoint>& points, double max, QSizeF size, int labelEvery);
// The bar within 4 px of a point (background bars do not count), or -1.
int barAt(const BarChart& chart, QPointF point);

// --- comparison pairs --------------------------------------------------------------------

inline constexpr double kPairBarWidth = 7;
inline constexpr double kPairSpace = 3;
inline constexpr double kPairRadius = 4;

struct PairBar {
    QRectF rect;
    QString path;
    int month = 0;
    bool thisYear = false;
    double value = 0;
};

struct ComparisonChart {
    QRectF plot;
    Axis axis;
    QList<PairBar> bars;  // per month: last year's, then this year's
    QList<BottomLabel> bottomLabels;
};

ComparisonChart comparisonChart(const QList<MonthComparisonPoint>& points, double max, QSizeF size);
// The nearest bar within 4 px of a point, or -1 (an index into bars).
int pairBarAt(const ComparisonChart& chart, QPointF point);
// The axis maximum over both years' values.
double comparisonMax(const QList<MonthComparisonPoint>& points);

// --- trend line --------------------------------------------------------------------------

struct CubicSegment {
    QPointF control1;
    QPointF control2;
    QPointF end;
};

// A smooth curve through the points: each inner point's tangent is smoothness × half the
// step between its neighbours, made flat at a peak, a trough or a level neighbour and
// shortened so that no control point leaves the vertical span of its segment, so the
// curve never rises above or dips below the points it joins.
QList<CubicSegment> monotoneCurve(const QList<QPointF>& points, double smoothness);
// The point of a cubic segment at t in [0, 1].
QPointF cubicAt(QPointF start, const CubicSegment& segment, double t);

struct TrendChart {
    QRectF plot;
    Axis axis;
    QList<QPointF> points;
    QList<CubicSegment> curve;
    QString linePath;
    QString areaPath;  // the curve closed along the bottom of the plot
    double areaTop = 0;  // the highest point, where the area's gradient starts
    QList<BottomLabel> bottomLabels;
};

TrendChart trendChart(const QList<ChartPoint>& points, double min, double max, QSizeF size);
// The point nearest in x within 10 px, or -1.
int trendPointAt(const TrendChart& chart, QPointF point);

// --- donut -------------------------------------------------------------------------------

inline constexpr double kDonutHole = 52.7;
inline constexpr double kDonutThickness = 23.8;
inline constexpr double kDonutTouchedThickness = 28.9;
inline constexpr double kDonutGap = 3;
inline constexpr double kDonutStart = -90;
inline constexpr double kLegendBesideFrom = 360;

struct DonutSection {
    int index = 0;     // of its point
    bool visible = false;
    bool fullRing = false;  // the only section with a value: a whole ring, no gap
    double startAngle = 0;  // of the share, gaps not taken off
    double sweep = 0;
    double innerRadius = kDonutHole;
    double outerRadius = kDonutHole + kDonutThickness;
    // The outline drawn: the outer arc, a straight edge to the inner arc, the inner arc
    // backwards (of radius 0 at the point where the edges meet when the section is too
    // thin for one) and the other edge back.
    double outerStartAngle = 0;
    double outerSweep = 0;
    QPointF innerCenter;
    double innerArcRadius = 0;
    double innerStartAngle = 0;
    double innerSweep = 0;  // negative: anticlockwise
    QPointF outerStart;
    QPointF innerStart;  // where the edge from the outer arc's end meets the inner arc
};

// Sections of the values (negative ones count as 0) around centre, each as thick as
// thickness[i] (23.8 when missing), 3 px apart, from the top clockwise.
QList<DonutSection> donutSections(const QList<double>& values, const QList<double>& thickness, QPointF centre);
// The section drawn under a point (not in the hole, a gap or outside), or -1.
int donutSectionAt(const QList<DonutSection>& sections, QPointF centre, QPointF point);
// The touched index after a pointer event: the section under the pointer for an
// interaction, none (-1) for anything else or when no section is hit.
int donutTouch(const QList<DonutSection>& sections, QPointF centre, QPointF point, bool interaction);
// "33%": value ÷ total × 100 rounded halves away from zero; "0%" for a total of 0.
QString legendShare(double value, double total);
// Whether the legend stands beside the donut for the offered width (an unbounded width
// counts as wide enough).
bool legendBeside(double width);
// The palette position of the i-th section and legend entry.
int paletteIndex(int index);

// --- key-figure card ----------------------------------------------------------------------

// What a KpiCard shows beside its icon: a pill with the change, a dot, or nothing, in the
// tone's colour (invalid for a tone that takes on-surface-variant).
struct KpiFace {
    QColor toneColor;
    bool mutedTone = true;
    bool showPill = false;
    bool rising = true;
    QString changeText;
    bool showDot = false;
};

KpiFace kpiFace(const Kpi& kpi);
// The absolute change with one decimal below 10 and none from 10, rounded halves away
// from zero, followed by "%": -3.25 gives "3.3%", 12.4 gives "12%".
QString kpiChangeText(double changePercent);

}  // namespace ChartGeometry
