#pragma once
// Users and roles: who may sign in and with which roles, the roles with their user counts,
// and the sheet that adds or changes an account. Only for those who may manage users.
#include "data/models/models.h"
#include "data/providers/async_provider.h"
#include "data/providers/provider.h"
#include "ui/features/shared/map_rows_model.h"
#include "ui/features/users/users_context.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class UsersViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the screen starts when it arrives.
    Q_PROPERTY(UsersContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)
    // Each list's own: a spinner, its failure with a retry, or its rows.
    Q_PROPERTY(State usersState READ usersState NOTIFY changed)
    Q_PROPERTY(QString usersError READ usersError NOTIFY changed)
    // Each "userName", "subtitle" and "inactive".
    Q_PROPERTY(MapRowsModel* users READ usersModel CONSTANT)
    Q_PROPERTY(State rolesState READ rolesState NOTIFY changed)
    Q_PROPERTY(QString rolesError READ rolesError NOTIFY changed)
    // Each "name", "subtitle" and "iconName".
    Q_PROPERTY(MapRowsModel* roles READ rolesModel CONSTANT)
    Q_PROPERTY(bool showAddButton READ showAddButton NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
public:
    // Loading until the list first loads; Empty for a list that came back with nothing.
    enum class State { Loading, Error, Empty, Data };
    Q_ENUM(State)

    // Made by QML: shows nothing until its context is set.
    explicit UsersViewModel(QObject* parent = nullptr);
    explicit UsersViewModel(UsersContext context, QObject* parent = nullptr);

    UsersContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(UsersContextHolder* holder);

    bool canManage() const;
    State usersState() const;
    QString usersError() const;
    MapRowsModel* usersModel() const { return m_users; }
    QVariantList users() const { return m_users->rows(); }
    State rolesState() const;
    QString rolesError() const;
    MapRowsModel* rolesModel() const { return m_roleRows; }
    QVariantList roles() const { return m_roleRows->rows(); }
    bool showAddButton() const;
    bool refreshing() const;

    // Pull-to-refresh: both lists again. The users' retry: the users again.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void retryUsers();
    // The sheet for a new account, or for the account of a row; nothing until a role list
    // has loaded once.
    Q_INVOKABLE void addUser();
    Q_INVOKABLE void editUser(int row);

    // The last role list that loaded (kept through a reload or a failure).
    const std::optional<QList<AppRole>>& loadedRoles() const { return m_roles; }

Q_SIGNALS:
    void changed();

private:
    void start();
    void openSheet(std::optional<AppUser> user);
    void showRows();

    QPointer<UsersContextHolder> m_holder;
    UsersContext m_context;
    std::optional<QList<AppRole>> m_roles;
    Subscription m_usersWatch;
    Subscription m_rolesWatch;
    Subscription m_rightsWatch;
    MapRowsModel* m_users = new MapRowsModel({"userName", "subtitle", "inactive"}, this);
    MapRowsModel* m_roleRows = new MapRowsModel({"name", "subtitle", "iconName"}, this);
};

// The subtitles of the two kinds of row.
QString userSubtitle(const AppUser& user);
QString roleSubtitle(const AppRole& role);
