#pragma once
// The paged member and contribution lists: the first page on the first watch and after
// every change of the repository, further pages on loadMore, and a search and filter that
// belong to the controller and survive every reload of a session (startAfresh ends them).
#include "data/local/local_worker.h"
#include "data/providers/async_provider.h"
#include "data/providers/repository_provider.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

template <typename Row>
struct PagedState {
    QList<Row> items;    // the rows loaded so far, in the repository's order
    qint64 total = 0;    // the rows of the current search and filter, as the repository counts them
    bool loadingMore = false;

    // Takes loadingMore always; items and total stay unless given.
    PagedState copyWith(bool loadingMore, std::optional<QList<Row>> items = std::nullopt, std::optional<qint64> total = std::nullopt) const
    {
        return PagedState{.items = items ? std::move(*items) : this->items, .total = total.value_or(this->total), .loadingMore = loadingMore};
    }
};

// A kept provider of the list's PagedState (watch, state, read, future, refresh are the
// provider's: refresh reloads from the first page with the current search and filter).
template <typename Row>
class PagedController : public AsyncProvider<PagedState<Row>> {
public:
    using State = PagedState<Row>;
    // One page of the repository operation. A function pointer: its parameters are all it has.
    using Fetch = QCoro::Task<Paged<Row>> (*)(std::shared_ptr<ChurchRepository> repository, std::optional<QString> search,
                                              QString filter, int skip, int take);
    static constexpr int pageSize = 30;

    PagedController(RepositoryProvider& repository, Fetch fetch, QString filter, QObject* parent = nullptr)
        : AsyncProvider<State>(
              Lifetime::kept,
              [this] {
                  // The list drops the answers of its older loads, so a newer one stops them.
                  const local_worker::Superseding loads(this);
                  return firstPage(m_fetch, m_repository.read(), searchOrNone(m_search), m_filter);
              },
              parent),
          m_repository(repository),
          m_fetch(fetch),
          m_firstFilter(filter),
          m_filter(std::move(filter))
    {
        this->dependsOn(repository);
    }

    // Trimmed; empty means no search.
    const QString& search() const { return m_search; }
    const QString& filter() const { return m_filter; }

    // A session ended or began: no search, the first filter, and the rows go unless a
    // screen still shows them (the screens of a session that ends, while they go). Nothing
    // is fetched; the next watch or read fetches the first page.
    void startAfresh()
    {
        m_search.clear();
        m_filter = m_firstFilter;
        this->releaseIfUnused();
    }

    // Appends the next page. Does nothing while there is no value (the first page loading or
    // failed), while the list reloads, while a page is being fetched, or when every row is
    // held. A failure puts the held rows back without telling; the next call tries the same
    // page again. An answer that lands after a reload has begun is dropped.
    QCoro::Task<void> loadMore()
    {
        const AsyncValue<State>& current = this->state();
        if (!current.hasValue() || current.isLoading())
            co_return;
        const State held = current.value();
        if (held.loadingMore || held.items.size() >= held.total)
            co_return;
        this->setValue(held.copyWith(true));

        const quint64 generation = this->generation();
        const QPointer<ProviderNode> alive(this);
        const std::shared_ptr<ChurchRepository> repository = m_repository.read();
        const std::optional<QString> search = searchOrNone(m_search);
        const QString filter = m_filter;
        std::optional<Paged<Row>> page;
        try {
            // Queued at once, as one of the list's loads; the scope ends before the wait.
            QCoro::Task<Paged<Row>> fetching = [&] {
                const local_worker::Superseding loads(this);
                return m_fetch(repository, search, filter, int(held.items.size()), pageSize);
            }();
            page.emplace(co_await std::move(fetching));
        } catch (...) {
            // Not shown: the rows stay and the next loadMore asks for the same page.
        }
        if (!alive || this->generation() != generation)
            co_return;
        if (!page) {
            this->setValue(held.copyWith(false));
            co_return;
        }
        QList<Row> items = held.items;
        items.append(page->items);
        this->setValue(State{.items = std::move(items), .total = page->total, .loadingMore = false});
    }

    // Trims the text; a search equal to the current one does nothing. Otherwise the list
    // reloads from its first page; the task ends once that page has landed or failed (the
    // failure is the provider's error state, not thrown here).
    QCoro::Task<void> setSearch(QString text)
    {
        const QString trimmed = text.trimmed();
        if (trimmed == m_search)
            return done();
        m_search = trimmed;
        return settled(this->refresh());
    }

    // The same for the filter; an equal value does nothing.
    QCoro::Task<void> setFilter(QString value)
    {
        if (value == m_filter)
            return done();
        m_filter = std::move(value);
        return settled(this->refresh());
    }

private:
    static std::optional<QString> searchOrNone(const QString& search)
    {
        return search.isEmpty() ? std::nullopt : std::optional<QString>(search);
    }

    static QCoro::Task<State> firstPage(Fetch fetch, std::shared_ptr<ChurchRepository> repository, std::optional<QString> search, QString filter)
    {
        Paged<Row> page = co_await fetch(std::move(repository), std::move(search), std::move(filter), 0, pageSize);
        co_return State{.items = std::move(page.items), .total = page.total, .loadingMore = false};
    }

    static QCoro::Task<void> done() { co_return; }

    static QCoro::Task<void> settled(QCoro::Task<State> reload)
    {
        try {
            co_await std::move(reload);
        } catch (...) {
            // The error is the provider's state; the screen shows it there.
        }
    }

    RepositoryProvider& m_repository;
    Fetch m_fetch;
    QString m_firstFilter;
    QString m_search;
    QString m_filter;
};

// The member register: filter "active" at first (MemberFilter lists the others).
class MembersController final : public PagedController<MemberSummary> {
public:
    explicit MembersController(RepositoryProvider& repository, QObject* parent = nullptr);
};

// The giving list: status "all" at first (ContributionStatusFilter lists the others).
class ContributionsController final : public PagedController<ContributionSummary> {
public:
    explicit ContributionsController(RepositoryProvider& repository, QObject* parent = nullptr);
};
