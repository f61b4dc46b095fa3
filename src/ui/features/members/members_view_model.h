#pragma once
// The members tab: the register's paged list with its count, search box and filter chips.
// The rows, the count and the four faces (skeleton, error, rows, empty) follow the members
// controller; a reload because the repository changed shows the skeleton (the count stays),
// any other reload keeps the rows until the new first page replaces them.
#include "core/utils/debouncer.h"
#include "data/providers/paged_controller.h"
#include "data/providers/provider.h"
#include "ui/features/shared/member_rows_model.h"
#include "ui/features/members/members_context.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class MembersViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the list starts when it arrives.
    Q_PROPERTY(MembersContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    Q_PROPERTY(QString countText READ countText NOTIFY listChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool showClear READ showClear NOTIFY searchTextChanged)
    Q_PROPERTY(QString filter READ filter NOTIFY listChanged)
    Q_PROPERTY(QVariantList chips READ chips CONSTANT)
    // Loading, Error, Empty or Rows
    Q_PROPERTY(State state READ state NOTIFY listChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY listChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY listChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY listChanged)
    // The spinner row for the page still to come.
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY listChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY rightsChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    // A new search or filter is being answered while the rows of the last one still show.
    Q_PROPERTY(bool searching READ searching NOTIFY listChanged)
    Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT)
public:
    enum class State { Loading, Error, Empty, Rows };
    Q_ENUM(State)
    // The end of a row (its "trailing" role): the visitor pill, the chevron or the status pill.
    enum Trailing {
        VisitorPill = int(MemberTileTrailing::Kind::visitorPill),
        Chevron = int(MemberTileTrailing::Kind::chevron),
        StatusPill = int(MemberTileTrailing::Kind::statusPill),
    };
    Q_ENUM(Trailing)

    static constexpr std::chrono::milliseconds searchDelay{350};
    // A further page is asked for once the list is scrolled this close to its end.
    static constexpr double loadMoreDistance = 400;

    // Made by QML: shows the skeleton until its context is set.
    explicit MembersViewModel(QObject* parent = nullptr);
    explicit MembersViewModel(MemberListContext context, QObject* parent = nullptr);
    ~MembersViewModel() override;

    MembersContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once and starts; a later one is ignored.
    void setContextHolder(MembersContextHolder* holder);

    QString countText() const;
    QString searchText() const { return m_searchText; }
    // Each change goes to the debounce; the clear button shows or hides at once.
    void setSearchText(const QString& text);
    bool showClear() const { return !m_searchText.isEmpty(); }
    QString filter() const;
    QVariantList chips() const;
    State state() const;
    QString errorText() const;
    QString emptyTitle() const;
    QString emptyMessage() const;
    bool hasMore() const;
    bool canAdd() const;
    bool refreshing() const { return m_refreshing; }
    bool searching() const;
    QAbstractItemModel* rows() const { return m_rows; }
    const MemberRowsModel& rowModel() const { return *m_rows; }

    // Empties the box and debounces "" like any other change.
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void setFilter(const QString& key);
    // The list's scroll listener: loads the next page near the end.
    Q_INVOKABLE void scrolled(double offset, double maxExtent);
    Q_INVOKABLE void loadMore();
    // Pull-to-refresh and the error's retry; `refreshing` while it runs.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openMember(int row);
    Q_INVOKABLE void addMember();

Q_SIGNALS:
    void listChanged();
    void searchTextChanged();
    void rightsChanged();
    void refreshingChanged();

private:
    void start();
    void follow();
    void stateChanged();

    QPointer<MembersContextHolder> m_holder;
    MemberListContext m_context;
    std::unique_ptr<Debouncer> m_debounce;
    MemberRowsModel* m_rows = nullptr;
    Subscription m_listWatch;
    Subscription m_repositoryWatch;
    Subscription m_rightsWatch;
    QString m_searchText;
    // Set by a change of the repository until the reload it caused has settled.
    bool m_repositoryChanged = false;
    bool m_refreshing = false;
    std::optional<qint64> m_lastTotal;
    // The search and filter of the rows shown; none before the first rows.
    std::optional<std::pair<QString, QString>> m_shown;
};
