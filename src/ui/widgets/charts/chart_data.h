#pragma once
// The dashboard records as the chart views take them from QML, and back: a chart point
// is {label, value}, a month of the comparison {month, thisYear, lastYear}, a key figure
// {title, value, caption, changePercent, tone} (caption and changePercent absent, null or
// undefined when the figure has none). A view model hands its records to a chart with
// toVariant; what does not read as a finite number counts as 0.
#include "data/models/dashboards.h"

#include <QList>
#include <QVariantList>
#include <QVariantMap>

namespace ChartData {

QList<ChartPoint> chartPoints(const QVariantList& list);
QList<MonthComparisonPoint> comparisonPoints(const QVariantList& list);
Kpi kpi(const QVariantMap& map);
// The points' values, in order.
QList<double> values(const QList<ChartPoint>& points);

QVariantList toVariant(const QList<ChartPoint>& points);
QVariantList toVariant(const QList<MonthComparisonPoint>& points);
QVariantMap toVariant(const Kpi& kpi);

}  // namespace ChartData
