#pragma once
// The geometry of each chart for QML, recomputed when the points or the size change.
// New points do not jump: the numbers that are drawn (values, axis ends, section
// thickness) move from what is shown to the new ones over the chart's own duration;
// the first points an item is built with are shown at once.
#include "ui/widgets/charts/chart_geometry.h"

#include <QEasingCurve>
#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QVariantAnimation;

class ChartLayout : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY sizeChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY sizeChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)

public:
    ~ChartLayout() override;

    double width() const { return m_width; }
    void setWidth(double width);
    double height() const { return m_height; }
    void setHeight(double height);
    bool animating() const;
    int durationMs() const { return m_durationMs; }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void sizeChanged();
    void animatingChanged();
    void geometryChanged();

protected:
    ChartLayout(int durationMs, QEasingCurve::Type easing, QObject* parent);

    // The numbers to draw. Before the item is complete they are shown at once; after,
    // they move there from what is shown, a number new to the list starting at
    // enterValue(slot).
    void setTarget(const QList<double>& target);
    const QList<double>& target() const { return m_to; }
    const QList<double>& shown() const { return m_shown; }
    virtual double enterValue(int slot, const QList<double>& target) const;
    // Rebuilds the geometry from shown() and the size; geometryChanged follows.
    virtual void relayout() = 0;
    // relayout() and geometryChanged, once the item is complete.
    void refresh();

private:
    void step(double t);

    int m_durationMs;
    QVariantAnimation* m_animation = nullptr;
    double m_width = 0;
    double m_height = 0;
    bool m_complete = false;
    QList<double> m_from;
    QList<double> m_to;
    QList<double> m_shown;
};

// What the bar, pair and line charts share: their points, the plot, the value levels at
// the left, the dashed grid between them and the labels under the plot.
class AxisChartLayout : public ChartLayout {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QVariantList points READ points WRITE setPoints NOTIFY pointsChanged)
    Q_PROPERTY(QRectF plot READ plot NOTIFY geometryChanged)
    // Each {y, text}: the labelled levels; gridPath holds the dashed lines between the ends.
    Q_PROPERTY(QVariantList levels READ levels NOTIFY geometryChanged)
    Q_PROPERTY(QString gridPath READ gridPath NOTIFY geometryChanged)
    // Each {x, text}, x the centre of what it labels.
    Q_PROPERTY(QVariantList bottomLabels READ bottomLabels NOTIFY geometryChanged)

public:
    QVariantList points() const { return m_source; }
    void setPoints(const QVariantList& points);
    QRectF plot() const { return m_plot; }
    QVariantList levels() const { return m_levels; }
    QString gridPath() const { return m_gridPath; }
    QVariantList bottomLabels() const { return m_bottomLabels; }

Q_SIGNALS:
    void pointsChanged();

protected:
    using ChartLayout::ChartLayout;
    // Takes the records from the points and sets the target.
    virtual void readPoints(const QVariantList& points) = 0;
    void setAxisParts(const QRectF& plot, const ChartGeometry::Axis& axis, const QList<ChartGeometry::BottomLabel>& labels);

private:
    QVariantList m_source;
    QRectF m_plot;
    QVariantList m_levels;
    QString m_gridPath;
    QVariantList m_bottomLabels;
};

// BarSeriesChart: bars from 0, 600 ms easing out cubically.
class BarSeriesLayout : public AxisChartLayout {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int labelEvery READ labelEvery WRITE setLabelEvery NOTIFY labelEveryChanged)
    Q_PROPERTY(int count READ count NOTIFY pointsChanged)
    Q_PROPERTY(double barWidth READ barWidth NOTIFY geometryChanged)
    // Each {x, y, width, height, path, backPath, label, value}; value is the point's own.
    Q_PROPERTY(QVariantList bars READ bars NOTIFY geometryChanged)

public:
    static constexpr int kDurationMs = 600;
    explicit BarSeriesLayout(QObject* parent = nullptr);

    int labelEvery() const { return m_labelEvery; }
    void setLabelEvery(int every);
    int count() const { return static_cast<int>(m_points.size()); }
    double barWidth() const { return m_chart.barWidth; }
    QVariantList bars() const { return m_bars; }
    const ChartGeometry::BarChart& chart() const { return m_chart; }

    Q_INVOKABLE int barAt(double x, double y) const;

Q_SIGNALS:
    void labelEveryChanged();

protected:
    void readPoints(const QVariantList& points) override;
    void relayout() override;

private:
    QList<ChartPoint> m_points;
    int m_labelEvery = 1;
    ChartGeometry::BarChart m_chart;
    QVariantList m_bars;
};

// ComparisonBarChart: last year's and this year's bar per month, 600 ms linear.
class ComparisonLayout : public AxisChartLayout {
    Q_OBJECT
    QML_ELEMENT
    // The number of bars: two per month.
    Q_PROPERTY(int count READ count NOTIFY pointsChanged)
    // Two per month, last year's first: each {x, y, width, height, path, thisYear, month, value}.
    Q_PROPERTY(QVariantList bars READ bars NOTIFY geometryChanged)

public:
    static constexpr int kDurationMs = 600;
    explicit ComparisonLayout(QObject* parent = nullptr);

    int count() const { return static_cast<int>(m_points.size()) * 2; }
    QVariantList bars() const { return m_bars; }
    const ChartGeometry::ComparisonChart& chart() const { return m_chart; }

    Q_INVOKABLE int barAt(double x, double y) const;

protected:
    void readPoints(const QVariantList& points) override;
    void relayout() override;

private:
    QList<MonthComparisonPoint> m_points;
    ChartGeometry::ComparisonChart m_chart;
    QVariantList m_bars;
};

// TrendLineChart: the curve, its area and dots, 600 ms linear.
class TrendLayout : public AxisChartLayout {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY pointsChanged)
    Q_PROPERTY(QString linePath READ linePath NOTIFY geometryChanged)
    Q_PROPERTY(QString areaPath READ areaPath NOTIFY geometryChanged)
    Q_PROPERTY(double areaTop READ areaTop NOTIFY geometryChanged)
    // Each {x, y, label, value, last}.
    Q_PROPERTY(QVariantList dots READ dots NOTIFY geometryChanged)

public:
    static constexpr int kDurationMs = 600;
    explicit TrendLayout(QObject* parent = nullptr);

    int count() const { return static_cast<int>(m_points.size()); }
    QString linePath() const { return m_chart.linePath; }
    QString areaPath() const { return m_chart.areaPath; }
    double areaTop() const { return m_chart.areaTop; }
    QVariantList dots() const { return m_dots; }
    const ChartGeometry::TrendChart& chart() const { return m_chart; }

    Q_INVOKABLE int pointAt(double x, double y) const;

protected:
    void readPoints(const QVariantList& points) override;
    double enterValue(int slot, const QList<double>& target) const override;
    void relayout() override;

private:
    QList<ChartPoint> m_points;
    ChartGeometry::TrendChart m_chart;
    QVariantList m_dots;
};

// DonutChart: the sections, the touched one, the centre and the legend, 400 ms linear.
// The touched index lives as long as the item; new points keep it, and an index that
// names no point counts as none.
class DonutLayout : public ChartLayout {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList points READ points WRITE setPoints NOTIFY pointsChanged)
    // The whole the centre and the shares are of; undefined or null: the points' sum.
    Q_PROPERTY(QVariant total READ total WRITE setTotal NOTIFY totalChanged)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(int touchedIndex READ touchedIndex WRITE setTouchedIndex NOTIFY touchedIndexChanged)
    // The touched index while it names a point, else -1.
    Q_PROPERTY(int current READ current NOTIFY figuresChanged)
    Q_PROPERTY(int count READ count NOTIFY pointsChanged)
    Q_PROPERTY(double wholeValue READ wholeValue NOTIFY figuresChanged)
    // The touched section's label and value, or "" and the whole.
    Q_PROPERTY(QString centerText READ centerText NOTIFY figuresChanged)
    Q_PROPERTY(double centerValue READ centerValue NOTIFY figuresChanged)
    // Each {visible, fullRing, colorIndex, outerRadius, innerRadius, outerStartAngle,
    // outerSweep, outerStartX, outerStartY, innerStartX, innerStartY, innerCenterX,
    // innerCenterY, innerArcRadius, innerStartAngle, innerSweep}.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY geometryChanged)
    // Each {label, share, colorIndex, touched}.
    Q_PROPERTY(QVariantList legend READ legend NOTIFY figuresChanged)

public:
    static constexpr int kDurationMs = 400;
    explicit DonutLayout(QObject* parent = nullptr);

    QVariantList points() const { return m_source; }
    void setPoints(const QVariantList& points);
    QVariant total() const { return m_total; }
    void setTotal(const QVariant& total);
    double size() const { return width(); }
    void setSize(double size);
    int touchedIndex() const { return m_touched; }
    void setTouchedIndex(int index);
    int current() const;
    int count() const { return static_cast<int>(m_points.size()); }
    double wholeValue() const;
    QString centerText() const;
    double centerValue() const;
    QVariantList sections() const { return m_sectionMaps; }
    QVariantList legend() const;
    const QList<ChartGeometry::DonutSection>& drawnSections() const { return m_sections; }

    // A pointer event at (x, y) in the donut's square: an interaction touches the section
    // under it, anything else (leaving, lifting) touches none.
    Q_INVOKABLE void touch(double x, double y, bool interaction);
    Q_INVOKABLE bool legendBeside(double width) const { return ChartGeometry::legendBeside(width); }

Q_SIGNALS:
    void pointsChanged();
    void totalChanged();
    void touchedIndexChanged();
    // current, the whole, the centre and the legend.
    void figuresChanged();

protected:
    void relayout() override;

private:
    void retarget();
    QPointF centre() const { return {width() / 2, width() / 2}; }

    QVariantList m_source;
    QList<ChartPoint> m_points;
    QVariant m_total;
    int m_touched = -1;
    QList<ChartGeometry::DonutSection> m_sections;
    QVariantList m_sectionMaps;
};

// ChartGeometry for QML: the figures of a key-figure card and the palette position.
class ChartGeometrySingleton : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChartGeometry)
    QML_SINGLETON
public:
    explicit ChartGeometrySingleton(QObject* parent = nullptr) : QObject(parent) {}
    // {toneColor, mutedTone, showPill, rising, changeText, showDot} of a {title, value,
    // caption, changePercent, tone}.
    Q_INVOKABLE QVariantMap kpiFace(const QVariantMap& kpi) const;
    Q_INVOKABLE int paletteIndex(int index) const { return ChartGeometry::paletteIndex(index); }
};
