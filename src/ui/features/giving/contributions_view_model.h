#pragma once
// The contributions tab: a search box that asks once the typing stops, the status chips,
// and the loaded rows grouped by day. The search and filter belong to the list's
// controller, which outlives the tab; the box itself starts empty each time the tab is made.
#include "core/utils/debouncer.h"
#include "ui/features/giving/contribution_groups.h"
#include "ui/features/giving/giving_context.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

class ContributionsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the page was handed; the screen starts when it arrives.
    Q_PROPERTY(GivingContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    // Loading, Error, Empty or List.
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString filter READ filter NOTIFY stateChanged)
    // Each "key", "label", "selected".
    Q_PROPERTY(QVariantList chips READ chips NOTIFY stateChanged)
    // More rows wait on the repository: the list ends with a spinner.
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY stateChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    // A new search or filter is being answered while the rows of the last one still show.
    Q_PROPERTY(bool searching READ searching NOTIFY stateChanged)
    Q_PROPERTY(ContributionGroupsModel* groups READ groups CONSTANT)
public:
    enum class State { Loading, Error, Empty, List };
    Q_ENUM(State)

    static constexpr std::chrono::milliseconds searchDelay{350};
    // Paging starts this far above the end of the list.
    static constexpr double loadMoreDistance = 400.0;
    static constexpr int trimDelayMs = 1000;  // the first page drawn, its memory settled
    static inline const QString searchHint = QStringLiteral("Search receipt, giver or M-Pesa code");

    // Made by QML: shows nothing until its context is set.
    explicit ContributionsViewModel(QObject* parent = nullptr);
    explicit ContributionsViewModel(GivingContext context, QObject* parent = nullptr);
    ~ContributionsViewModel() override;

    GivingContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(GivingContextHolder* holder);

    State state() const { return m_state; }
    QString errorText() const { return m_errorText; }
    QString searchText() const { return m_searchText; }
    // Every change waits for a pause in the typing before the list is searched.
    void setSearchText(const QString& text);
    QString filter() const;
    QVariantList chips() const;
    bool hasMore() const { return m_hasMore; }
    bool refreshing() const { return m_refreshing; }
    bool searching() const { return m_searching; }
    ContributionGroupsModel* groups() { return &m_groups; }

    Q_INVOKABLE void chooseFilter(const QString& value);
    // The list's scroll position: near its end the next page is asked for.
    Q_INVOKABLE void scrolled(double offset, double maxExtent);
    Q_INVOKABLE void loadMore();
    // From the first page again (pull-to-refresh and "Try again").
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void stateChanged();
    void searchTextChanged();
    void refreshingChanged();
    // The first rows of a new search or filter have come: the list shows them from its top.
    void firstRowsShown();

private:
    struct Query {
        QString search;
        QString filter;
        bool operator==(const Query&) const = default;
    };

    void start();
    ContributionsController* controller() const;
    void rebuild();

    QPointer<GivingContextHolder> m_holder;
    GivingContext m_context;
    std::unique_ptr<Debouncer> m_search;
    Subscription m_watch;
    ContributionGroupsModel m_groups;
    State m_state = State::Loading;
    QString m_errorText;
    QString m_searchText;
    bool m_hasMore = false;
    bool m_refreshing = false;
    bool m_searching = false;
    // The search and filter of the rows shown; none before the first rows.
    std::optional<Query> m_shown;
    bool m_trimmed = false;  // the freed memory went back once
};
