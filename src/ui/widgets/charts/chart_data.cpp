/*
 * Converts between the dashboard records and the variant maps and lists that QML handles. Reading
 * is lenient: values go through number, and a chart value that cannot be read becomes 0, while an
 * optional figure stays absent. Writing uses the same keys, so a record survives the trip there
 * and back.
 */
#include "ui/widgets/charts/chart_data.h"

#include <cmath>

namespace ChartData {

namespace {

bool present(const QVariant& v)
{
    return v.isValid() && !v.isNull();
}

std::optional<double> number(const QVariant& v)
{
    if (!present(v))
        return std::nullopt;
    bool ok = false;
    // Text such as "12.5" converts as well. So do "inf" and "nan", which is why the finite check
    // follows: one of them would spoil the scale of a whole chart.
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

}  // namespace

QList<ChartPoint> chartPoints(const QVariantList& list)
{
    QList<ChartPoint> points;
    points.reserve(list.size());
    for (const QVariant& item : list) {
        // An item that is not a map reads as an empty one and still adds a point, with an empty
        // label and 0, so positions in the result match those in the input.
        const QVariantMap m = item.toMap();
        points.append({m.value(QStringLiteral("label")).toString(), number(m.value(QStringLiteral("value"))).value_or(0.0)});
    }
    return points;
}

QList<MonthComparisonPoint> comparisonPoints(const QVariantList& list)
{
    QList<MonthComparisonPoint> points;
    points.reserve(list.size());
    for (const QVariant& item : list) {
        const QVariantMap m = item.toMap();
        points.append({m.value(QStringLiteral("month")).toString(), number(m.value(QStringLiteral("thisYear"))).value_or(0.0),
                       number(m.value(QStringLiteral("lastYear"))).value_or(0.0)});
    }
    return points;
}

Kpi kpi(const QVariantMap& map)
{
    Kpi k;
    k.title = map.value(QStringLiteral("title")).toString();
    k.value = map.value(QStringLiteral("value")).toString();
    const QVariant caption = map.value(QStringLiteral("caption"));
    if (present(caption))
        k.caption = caption.toString();
    // No fallback to 0 here: an unreadable change must stay absent, since 0 would be shown as a
    // real change of 0.0%.
    k.changePercent = number(map.value(QStringLiteral("changePercent")));
    const QVariant tone = map.value(QStringLiteral("tone"));
    // Without a tone the record keeps its own default.
    if (present(tone))
        k.tone = tone.toString();
    return k;
}

QList<double> values(const QList<ChartPoint>& points)
{
    QList<double> list;
    list.reserve(points.size());
    for (const ChartPoint& p : points)
        list.append(p.value);
    return list;
}

QVariantList toVariant(const QList<ChartPoint>& points)
{
    QVariantList list;
    list.reserve(points.size());
    for (const ChartPoint& p : points)
        list.append(QVariantMap{{QStringLiteral("label"), p.label}, {QStringLiteral("value"), p.value}});
    return list;
}

QVariantList toVariant(const QList<MonthComparisonPoint>& points)
{
    QVariantList list;
    list.reserve(points.size());
    for (const MonthComparisonPoint& p : points)
        list.append(QVariantMap{{QStringLiteral("month"), p.month}, {QStringLiteral("thisYear"), p.thisYear}, {QStringLiteral("lastYear"), p.lastYear}});
    return list;
}

QVariantMap toVariant(const Kpi& kpi)
{
    QVariantMap m{{QStringLiteral("title"), kpi.title}, {QStringLiteral("value"), kpi.value}, {QStringLiteral("tone"), kpi.tone}};
    // An absent caption or change leaves its key out of the map, which kpi reads back as absent.
    if (kpi.caption)
        m.insert(QStringLiteral("caption"), *kpi.caption);
    if (kpi.changePercent)
        m.insert(QStringLiteral("changePercent"), *kpi.changePercent);
    return m;
}

}  // namespace ChartData
