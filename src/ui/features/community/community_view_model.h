#pragma once
// The community tab: groups as cards, the attendance of the recent services with their
// trend, and the membership insights, each tab read when first shown; the add menu opens
// the attendance and group sheets.
#include "ui/features/community/community_context.h"
#include "ui/features/shared/map_rows_model.h"
#include "ui/features/shared/screen_view_model.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class CommunityViewModel : public ScreenViewModel {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the screen starts when it arrives.
    Q_PROPERTY(CommunityContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    Q_PROPERTY(bool showAddMenu READ showAddMenu NOTIFY rightsChanged)
    // Each "value", "label", "icon".
    Q_PROPERTY(QVariantList addMenuItems READ addMenuItems NOTIFY rightsChanged)

    // Each tab's state: Loading, Error, Empty or Data.
    Q_PROPERTY(State groupsState READ groupsState NOTIFY groupsChanged)
    Q_PROPERTY(QString groupsError READ groupsError NOTIFY groupsChanged)
    Q_PROPERTY(bool groupsRefreshing READ groupsRefreshing NOTIFY groupsChanged)
    // Each "groupId", "name", "type", "icon", "color", "count", "day".
    Q_PROPERTY(MapRowsModel* groups READ groupsModel CONSTANT)

    Q_PROPERTY(State servicesState READ servicesState NOTIFY servicesChanged)
    Q_PROPERTY(QString servicesError READ servicesError NOTIFY servicesChanged)
    Q_PROPERTY(bool servicesRefreshing READ servicesRefreshing NOTIFY servicesChanged)
    // Oldest first, for the trend line.
    Q_PROPERTY(QVariantList trendPoints READ trendPoints NOTIFY servicesChanged)
    // Newest first: "day", "month", "type", "detail", "total", "visitors", "canEdit",
    // "canDelete", "bands" (each "label", "count", "color", "share").
    Q_PROPERTY(MapRowsModel* services READ servicesModel CONSTANT)

    Q_PROPERTY(State insightsState READ insightsState NOTIFY insightsChanged)
    Q_PROPERTY(QString insightsError READ insightsError NOTIFY insightsChanged)
    Q_PROPERTY(bool insightsRefreshing READ insightsRefreshing NOTIFY insightsChanged)
    // Each an InsightSection: Kpis, Growth, AgeGroups, then Gender and FollowUps when they have rows.
    Q_PROPERTY(QList<int> insightSections READ shownInsightSections NOTIFY insightsChanged)
    // Each "kpi", "icon", "color".
    Q_PROPERTY(QVariantList insightKpis READ insightKpis NOTIFY insightsChanged)
    Q_PROPERTY(QVariantList growth READ growth NOTIFY insightsChanged)
    Q_PROPERTY(QVariantList ageGroups READ ageGroups NOTIFY insightsChanged)
    Q_PROPERTY(QVariantList gender READ gender NOTIFY insightsChanged)
    // Each "name", "detail", "pill", "overdue", "color".
    Q_PROPERTY(QVariantList followUps READ followUps NOTIFY insightsChanged)
public:
    enum Tab { groupsTab = 0, attendanceTab = 1, insightsTab = 2 };
    Q_ENUM(Tab)
    enum InsightSection { Kpis, Growth, AgeGroups, Gender, FollowUps };
    Q_ENUM(InsightSection)

    explicit CommunityViewModel(QObject* parent = nullptr);
    CommunityViewModel(CommunityContext context, QObject* parent = nullptr);

    CommunityContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once and starts; a later one is ignored.
    void setContextHolder(CommunityContextHolder* holder);

    // The icon of a group type, compared upper-cased; a missing type counts as empty.
    static QString groupIcon(const std::optional<QString>& type);
    // The meeting day title-cased, cut to its first three characters; "" for none.
    static QString meetingDay(const std::optional<QString>& day);
    // A band's share of the bar in thousandths, held in 1..1000.
    static int bandShare(qint64 count, qint64 total);
    Q_INVOKABLE static int groupColumns(double width);
    Q_INVOKABLE static int kpiColumns(double width);

    bool showAddMenu() const;
    QVariantList addMenuItems() const;

    State groupsState() const;
    QString groupsError() const;
    bool groupsRefreshing() const;
    MapRowsModel* groupsModel() const { return m_groupRows; }
    QVariantList groups() const { return m_groupRows->rows(); }

    State servicesState() const;
    QString servicesError() const;
    bool servicesRefreshing() const;
    QVariantList trendPoints() const;
    MapRowsModel* servicesModel() const { return m_serviceRows; }
    QVariantList services() const { return m_serviceRows->rows(); }

    State insightsState() const;
    QString insightsError() const;
    bool insightsRefreshing() const;
    QList<InsightSection> insightSections() const;
    QList<int> shownInsightSections() const;
    QVariantList insightKpis() const;
    QVariantList growth() const;
    QVariantList ageGroups() const;
    QVariantList gender() const;
    QVariantList followUps() const;

    // The charts' value texts.
    Q_INVOKABLE QString newLabel(double value) const;
    Q_INVOKABLE QString peopleLabel(double value) const;
    Q_INVOKABLE QString wholeLabel(double value) const;

    // A tab reads its provider when first shown, and follows it from then on.
    Q_INVOKABLE void showTab(int tab);
    bool isShown(int tab) const;
    // The pull-down of a tab's list.
    Q_INVOKABLE void refreshTab(int tab);
    // The error state's retry.
    Q_INVOKABLE void retryTab(int tab);

    // "attendance" records a service; anything else makes a new group.
    Q_INVOKABLE void chooseAdd(const QString& value);
    Q_INVOKABLE void openGroup(int index);
    Q_INVOKABLE void editService(int index);
    Q_INVOKABLE void deleteService(int index);

Q_SIGNALS:
    void rightsChanged();
    void groupsChanged();
    void servicesChanged();
    void insightsChanged();

protected:
    void started() override;

private:
    const QList<ChurchGroup>* groupList() const;
    const QList<ChurchService>* serviceList() const;
    const MembershipDashboard* membership() const;
    std::optional<ChurchService> serviceAt(int index) const;
    static void openSheet(QCoro::Task<std::optional<bool>> sheet);
    void showGroups();
    void showServices();

    QPointer<CommunityContextHolder> m_holder;
    Subscription m_permissions;
    Subscription m_groups;
    Subscription m_services;
    Subscription m_insights;
    MapRowsModel* m_groupRows = new MapRowsModel({"groupId", "name", "type", "icon", "color", "count", "day"}, this);
    MapRowsModel* m_serviceRows = new MapRowsModel(
        {"day", "month", "type", "detail", "total", "visitors", "canEdit", "canDelete", "bands"}, this);
};
