#pragma once
// The insights tab over the giving dashboard: the key figures, this year against last by
// month, how people give, the top givers and the batches still to post. It watches the
// dashboard only while it lives, so coming back to the tab reads it anew.
#include "ui/features/giving/giving_context.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class GivingInsightsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the screen starts when it arrives.
    Q_PROPERTY(GivingContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    // Loading, Error or Data.
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString currencyCode READ currencyCode NOTIFY changed)
    // Each "kpi" (for KpiCard), "color", "icon", "entrance".
    Q_PROPERTY(QVariantList kpis READ kpis NOTIFY changed)
    Q_PROPERTY(QString comparisonTitle READ comparisonTitle NOTIFY changed)
    Q_PROPERTY(QString thisYearLabel READ thisYearLabel NOTIFY changed)
    Q_PROPERTY(QString lastYearLabel READ lastYearLabel NOTIFY changed)
    Q_PROPERTY(QVariantList monthComparison READ monthComparison NOTIFY changed)
    Q_PROPERTY(QVariantList byPaymentMethod READ byPaymentMethod NOTIFY changed)
    // Each "rank", "gold", "title", "subtitle", "total".
    Q_PROPERTY(QVariantList topGivers READ topGivers NOTIFY changed)
    // Each "number", "subtitle", "actual", "balance", "balanced".
    Q_PROPERTY(QVariantList batches READ batches NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
public:
    enum class State { Loading, Error, Data };
    Q_ENUM(State)

    // Made by QML: shows nothing until its context is set.
    explicit GivingInsightsViewModel(QObject* parent = nullptr);
    explicit GivingInsightsViewModel(GivingContext context, QObject* parent = nullptr);

    GivingContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(GivingContextHolder* holder);

    State state() const;
    QString errorText() const;
    QString currencyCode() const;
    QVariantList kpis() const;
    QString comparisonTitle() const;
    QString thisYearLabel() const;
    QString lastYearLabel() const;
    QVariantList monthComparison() const;
    QVariantList byPaymentMethod() const;
    QVariantList topGivers() const;
    QVariantList batches() const;
    bool refreshing() const { return m_refreshing; }

    // Four columns of key figures on a screen wider than 700, else two.
    Q_INVOKABLE static int kpiColumns(double width) { return width > 700 ? 4 : 2; }
    Q_INVOKABLE void retry();
    Q_INVOKABLE void refresh();

    const GivingDashboard* dashboard() const;

Q_SIGNALS:
    void changed();
    void refreshingChanged();

private:
    void start();

    QPointer<GivingContextHolder> m_holder;
    GivingContext m_context;
    Subscription m_watch;
    bool m_refreshing = false;
};
