#pragma once
// The page of one group: its current members, and by right adding a member, editing the
// group or deleting it. The title and colour come from the route's name; the actions look
// the group up in the groups list first.
#include "ui/features/community/community_context.h"
#include "ui/features/shared/map_rows_model.h"
#include "ui/features/shared/screen_view_model.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// Made by QML, it starts once its route's id and name are set too.
class GroupDetailViewModel : public ScreenViewModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // What the page was handed.
    Q_PROPERTY(CommunityContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    Q_PROPERTY(qint64 groupId READ groupId WRITE setGroupId NOTIFY routeChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY routeChanged)
    Q_PROPERTY(QString title READ title NOTIFY routeChanged)
    Q_PROPERTY(QColor tint READ tint NOTIFY routeChanged)
    Q_PROPERTY(bool showAddMember READ showAddMember NOTIFY rightsChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY rightsChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY rightsChanged)
    // Loading, Error, Empty or Data.
    Q_PROPERTY(State state READ state NOTIFY membersChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY membersChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY membersChanged)
    // Each "memberId", "name", "avatarName", "since", "role" ("" for no pill), "canCall".
    Q_PROPERTY(MapRowsModel* members READ membersModel CONSTANT)
public:
    explicit GroupDetailViewModel(QObject* parent = nullptr);
    GroupDetailViewModel(CommunityContext context, qint64 id, QString name, QObject* parent = nullptr);

    CommunityContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(CommunityContextHolder* holder);

    void classBegin() override { m_building = true; }
    void componentComplete() override;

    qint64 groupId() const { return m_id; }
    void setGroupId(qint64 id);
    QString name() const { return m_name; }
    void setName(const QString& name);
    QString title() const;
    QColor tint() const;

    bool showAddMember() const;
    bool canEdit() const;
    bool canDelete() const;

    State state() const;
    QString errorText() const;
    QString countText() const;
    MapRowsModel* membersModel() const { return m_rows; }
    QVariantList members() const { return m_rows->rows(); }

    Q_INVOKABLE void retry();
    Q_INVOKABLE void openMember(int index);
    Q_INVOKABLE void call(int index);

    // Each looks the group up first; without it (or once the page is gone) nothing happens.
    Q_INVOKABLE void addMember();
    Q_INVOKABLE void editGroup();
    Q_INVOKABLE void deleteGroup();
    QCoro::Task<void> runAddMember();
    QCoro::Task<void> runEditGroup();
    QCoro::Task<void> runDeleteGroup();

Q_SIGNALS:
    void routeChanged();
    void rightsChanged();
    void membersChanged();

protected:
    void started() override;

private:
    const QList<GroupMember>* memberList() const;
    AsyncProvider<QList<GroupMember>>* membersProvider() const;
    void watchMembers();
    // The rows from the members list, then membersChanged.
    void showMembers();
    // Runs `next` with the group of this id from the current groups list, while this page
    // exists; nothing when it is not there, and a toast when the list cannot be read.
    QCoro::Task<void> withGroup(std::function<QCoro::Task<void>(ChurchGroup)> next);
    // Opens `open` over the group (the add-member or the group sheet), a failure as a toast.
    QCoro::Task<void> openOnGroup(std::function<QCoro::Task<std::optional<bool>>(ChurchGroup)> open);
    void toastError(const QString& error) const;

    QPointer<CommunityContextHolder> m_holder;
    bool m_building = false;  // QML is still setting the properties
    qint64 m_id = 0;
    QString m_name;
    AsyncProvider<QList<GroupMember>>* m_members = nullptr;
    Subscription m_watch;
    Subscription m_permissions;
    MapRowsModel* m_rows = new MapRowsModel({"memberId", "name", "avatarName", "since", "role", "canCall"}, this);
};
