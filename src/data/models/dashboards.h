/*
 * Plain value records for the three dashboards and the parts they are made of. Each record has a
 * static fromJson that takes a JSON object and returns a filled record by value; the dashboard
 * records hold lists of the smaller ones. The member initialisers give the numbers, flags,
 * currency codes and tone a defined value in a record built without JSON.
 */
#pragma once
// The home figures and the giving and membership insights. Money is in the base
// currency named by the dashboard; tiles carry ready-made texts.
#include "data/models/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A forward declaration is enough here, because the header takes a Clock by reference and does not
// look inside it.
class Clock;

// The tone of a tile, which colours its change.
namespace KpiTone {
// Being inline, each tone is one object shared by the source files that include this header.
inline const QString neutral = QStringLiteral("neutral");
inline const QString positive = QStringLiteral("positive");
inline const QString negative = QStringLiteral("negative");
}  // namespace KpiTone

struct Kpi {
    QString title;
    QString value;  // already formatted
    std::optional<QString> caption;
    // Empty means there is no change to show, which differs from a change of 0.0.
    std::optional<double> changePercent;
    QString tone = KpiTone::neutral;

    static Kpi fromJson(const Json& json);
};

struct ChartPoint {
    QString label;
    double value = 0.0;

    static ChartPoint fromJson(const Json& json);
};

struct MonthComparisonPoint {
    QString month;  // short month label
    double thisYear = 0.0;
    double lastYear = 0.0;

    static MonthComparisonPoint fromJson(const Json& json);
};

struct RecentGift {
    // A default-built QDateTime is invalid, so test isValid() before formatting the date of a
    // record that was not filled.
    QDateTime date;
    QString giver = QStringLiteral("Anonymous");
    QString funds;
    double amount = 0.0;
    QString currency = QStringLiteral("KES");

    static RecentGift fromJson(const Json& json);
};

struct Birthday {
    QString name;
    QDateTime date;
    qint64 turningAge = 0;
    std::optional<QString> phone;

    static Birthday fromJson(const Json& json);
};

struct TopGiver {
    QString name;
    qint64 gifts = 0;
    double total = 0.0;

    static TopGiver fromJson(const Json& json);
};

struct BatchSummary {
    QString number;
    QDateTime date;
    QString status;
    double expected = 0.0;
    double actual = 0.0;

    static BatchSummary fromJson(const Json& json);
};

struct FollowUpItem {
    QString member;
    QString type;
    QDateTime due;
    // Empty means that nobody is named, so callers need no special text for it.
    std::optional<QString> assignedTo;
    bool isOverdue = false;

    static FollowUpItem fromJson(const Json& json);
};

struct MainDashboard {
    QString currencyCode = QStringLiteral("KES");
    bool canViewGiving = false;
    QList<Kpi> kpis;
    QList<ChartPoint> monthlyGiving;
    QList<ChartPoint> givingByFund;
    QList<RecentGift> recentContributions;
    QList<Birthday> upcomingBirthdays;

    static MainDashboard fromJson(const Json& json);
};

struct GivingDashboard {
    QString currencyCode = QStringLiteral("KES");
    qint64 year = 0;  // fromJson defaults to the clock's year
    QList<Kpi> kpis;
    QList<MonthComparisonPoint> monthComparison;
    QList<ChartPoint> byPaymentMethod;
    QList<BatchSummary> openBatches;
    QList<TopGiver> topGivers;

    // The clock is passed in because the year falls back to it, which lets a caller fix the
    // current year.
    static GivingDashboard fromJson(const Json& json, const Clock& clock);
};

struct MembershipDashboard {
    QList<Kpi> kpis;
    QList<ChartPoint> byGender;
    QList<ChartPoint> byAgeBand;
    QList<ChartPoint> newMembersByMonth;
    QList<FollowUpItem> followUps;

    static MembershipDashboard fromJson(const Json& json);
};
