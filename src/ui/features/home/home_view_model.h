#pragma once
// The home dashboard: the header of the signed-in user and church, the key figures, the
// quick actions by right, the giving sections when the dashboard allows them, and the
// coming birthdays, all from one MainDashboard.
#include "ui/features/home/home_context.h"
#include "ui/features/shared/screen_view_model.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct KpiDecoration {
    QString icon;
    QColor color;
};

class HomeViewModel : public ScreenViewModel {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the screen starts when it arrives.
    Q_PROPERTY(HomeContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    // Loading, Error or Data (kept while a refresh runs).
    Q_PROPERTY(State state READ state NOTIFY dashboardChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY dashboardChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY dashboardChanged)
    Q_PROPERTY(QString churchName READ churchName NOTIFY headerChanged)
    Q_PROPERTY(QString avatarInitials READ avatarInitials NOTIFY headerChanged)
    Q_PROPERTY(QString greeting READ greeting NOTIFY headerChanged)
    Q_PROPERTY(QString firstName READ firstName NOTIFY headerChanged)
    // Each "key", "label", "icon", "color".
    Q_PROPERTY(QVariantList quickActions READ quickActions NOTIFY headerChanged)
    // Each "kpi" (for KpiCard), "icon" ("" for the card's own), "color" (null for the card's own).
    Q_PROPERTY(QVariantList kpis READ kpis NOTIFY dashboardChanged)
    Q_PROPERTY(bool canViewGiving READ canViewGiving NOTIFY dashboardChanged)
    // The body's sections in order (each a Section): QuickActions, then with the giving right
    // GivingTrend, GivingByFund, RecentGifts, and always Birthdays; none until the dashboard is read.
    Q_PROPERTY(QList<int> sections READ shownSections NOTIFY dashboardChanged)
    Q_PROPERTY(bool givingTrendEmpty READ givingTrendEmpty NOTIFY dashboardChanged)
    Q_PROPERTY(QVariantList monthlyGiving READ monthlyGiving NOTIFY dashboardChanged)
    Q_PROPERTY(QString fundSubtitle READ fundSubtitle NOTIFY dashboardChanged)
    Q_PROPERTY(bool fundsEmpty READ fundsEmpty NOTIFY dashboardChanged)
    // The first six funds; fundTotal is the year's whole giving, the donut's centre.
    Q_PROPERTY(QVariantList fundPoints READ fundPoints NOTIFY dashboardChanged)
    Q_PROPERTY(double fundTotal READ fundTotal NOTIFY dashboardChanged)
    // Each "giver", "avatarName", "detail", "amount".
    Q_PROPERTY(QVariantList recentGifts READ recentGifts NOTIFY dashboardChanged)
    // Each "name", "avatarName", "detail", "today", "tappable".
    Q_PROPERTY(QVariantList birthdays READ birthdays NOTIFY dashboardChanged)
public:
    enum Section { QuickActions, GivingTrend, GivingByFund, RecentGifts, Birthdays };
    Q_ENUM(Section)

    static constexpr int trimDelayMs = 1000;  // the first dashboard drawn, its memory settled

    explicit HomeViewModel(QObject* parent = nullptr);
    HomeViewModel(HomeContext context, QObject* parent = nullptr);

    HomeContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once and starts; a later one is ignored.
    void setContextHolder(HomeContextHolder* holder);

    // The decoration of a key figure by its exact title; none for any other title.
    static std::optional<KpiDecoration> kpiDecoration(const QString& title);
    // The first word of the display name, title-cased; "Welcome" when there is none.
    static QString firstNameOf(const QString& displayName);

    State state() const;
    QString errorText() const;
    bool refreshing() const;
    QString churchName() const;
    QString avatarInitials() const;
    QString greeting() const;
    QString firstName() const;
    QVariantList quickActions() const;
    QVariantList kpis() const;
    bool canViewGiving() const;
    QList<Section> sections() const;
    QList<int> shownSections() const;
    bool givingTrendEmpty() const;
    QVariantList monthlyGiving() const;
    QString fundSubtitle() const;
    bool fundsEmpty() const;
    QVariantList fundPoints() const;
    double fundTotal() const;
    QVariantList recentGifts() const;
    QVariantList birthdays() const;

    // The charts' value texts, in the dashboard's currency.
    Q_INVOKABLE QString moneyLabel(double value) const;
    Q_INVOKABLE QString moneyCompactLabel(double value) const;

    // The pull-down: reads the dashboard again, keeping the one shown meanwhile.
    Q_INVOKABLE void refresh();
    // The error state's retry.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void runQuickAction(const QString& key);
    Q_INVOKABLE void openProfile();
    Q_INVOKABLE void seeAllGiving();
    // A birthday with a telephone number opens the text-message link; one without does nothing.
    Q_INVOKABLE void openBirthday(int index);

Q_SIGNALS:
    void dashboardChanged();
    void headerChanged();

protected:
    void started() override;

private:
    const MainDashboard* dashboard() const;
    std::optional<Me> me() const;

    QPointer<HomeContextHolder> m_holder;
    Subscription m_dashboard;
    Subscription m_me;
    Subscription m_permissions;
    bool m_trimmed = false;  // the freed memory went back once
};
