/*
 * Turns a paged members controller, the permissions and the repository provider into the texts,
 * flags and rows that a members list page binds to. Construction with a context and
 * setContextHolder() both lead to start(), which makes the search debouncer before follow()
 * subscribes. Controller changes arrive in stateChanged(), which updates the remembered total, the
 * last settled search and filter, and the row model before it emits listChanged. User actions go
 * the other way, to the controller or the router, and a changed list comes back through the same
 * watch.
 */
#include "ui/features/members/members_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/utils/fmt.h"
#include "core/utils/guarded_task.h"
#include "ui/routing/router.h"
#include "ui/routing/routes.h"

#include <QVariantMap>

MembersViewModel::MembersViewModel(QObject* parent) : QObject(parent), m_rows(new MemberRowsModel(MemberRowsModel::Style::registerRow, this)) {}

// Delegates first so that m_rows exists: start() ends in stateChanged(), which may fill or clear
// it at once.
MembersViewModel::MembersViewModel(MemberListContext context, QObject* parent) : MembersViewModel(parent)
{
    m_context = std::move(context);
    start();
}

void MembersViewModel::setContextHolder(MembersContextHolder* holder)
{
    // A null holder leaves the way open for a later one; a complete context from the constructor
    // is never replaced.
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context().list;
    start();
}

void MembersViewModel::start()
{
    if (m_context.debouncers)
        m_debounce = m_context.debouncers(searchDelay);
    follow();
    Q_EMIT rightsChanged();
}

MembersViewModel::~MembersViewModel()
{
    if (m_debounce)
        m_debounce->cancel();
}

void MembersViewModel::follow()
{
    if (m_context.repository) {
        m_repositoryWatch = m_context.repository->watch([this](const std::shared_ptr<ChurchRepository>&) {
            // The controller reloads on the next turn; its skeleton shows until that settles.
            m_repositoryChanged = true;
            Q_EMIT listChanged();
        });
    }
    if (m_context.permissions)
        m_rightsWatch = m_context.permissions->watch([this](const Permissions&) { Q_EMIT rightsChanged(); });
    if (m_context.members) {
        m_listWatch = m_context.members->watch([this](const AsyncValue<PagedState<MemberSummary>>&) { stateChanged(); });
        m_context.members->read();
    }
    // Takes in what the controller already holds, and emits listChanged even when there is no
    // controller.
    stateChanged();
}

void MembersViewModel::stateChanged()
{
    if (m_context.members) {
        const AsyncValue<PagedState<MemberSummary>>& state = m_context.members->state();
        // The flag falls only once the list has settled. Dropped earlier, state() would show the
        // former repository's rows during the reload.
        if (!state.isLoading() && !state.isRefreshing() && (state.hasValue() || state.hasError()))
            m_repositoryChanged = false;
        // With neither a value nor an error the former total stays, which keeps countText() steady
        // during a reload.
        if (state.hasValue())
            m_lastTotal = state.value().total;
        else if (state.hasError())
            m_lastTotal.reset();
        if (state.hasValue() && !state.isLoading())
            m_shown = std::pair(m_context.members->search(), m_context.members->filter());
        // The rows are what the list shows: none under the skeleton, the error or the empty panel.
        if (this->state() == State::Rows)
            m_rows->show(state.value().items);
        else
            m_rows->clear();
    }
    Q_EMIT listChanged();
}

QString MembersViewModel::countText() const
{
    // The count stays while the list reloads, also after the repository changed.
    if (!m_lastTotal || state() == State::Error)
        return QString();
    return Fmt::count(double(*m_lastTotal)) + QStringLiteral(" people");
}

void MembersViewModel::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    if (!m_debounce)
        return;
    // The field's text changes at once, the controller's search only after the delay. The guard
    // keeps a late call from touching a destroyed view model.
    m_debounce->call(whileOwnerExists(this, [this, text] {
        if (m_context.members)
            ErrorReporter::detached(m_context.members->setSearch(text));
    }));
}

void MembersViewModel::clearSearch()
{
    setSearchText(QString());
}

QString MembersViewModel::filter() const
{
    return m_context.members ? m_context.members->filter() : MemberFilter::active;
}

QVariantList MembersViewModel::chips() const
{
    const auto chip = [](const QString& key, const QString& label) { return QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), label}}; };
    return {chip(MemberFilter::active, QStringLiteral("Active")), chip(MemberFilter::visitors, QStringLiteral("Visitors")),
            chip(MemberFilter::all, QStringLiteral("Everyone"))};
}

// An error counts only once loading has ended, and then wins over a kept value. While loading,
// kept rows stay visible unless the repository changed.
MembersViewModel::State MembersViewModel::state() const
{
    if (!m_context.members)
        return State::Loading;
    const AsyncValue<PagedState<MemberSummary>>& state = m_context.members->state();
    if (state.hasError() && !state.isLoading())
        return State::Error;
    if (!state.hasValue() || (state.isLoading() && m_repositoryChanged))
        return State::Loading;
    return state.value().items.isEmpty() ? State::Empty : State::Rows;
}

QString MembersViewModel::errorText() const
{
    return m_context.members ? m_context.members->state().errorText() : QString();
}

QString MembersViewModel::emptyTitle() const
{
    // Uses the controller's search, not m_searchText, so the title names the search behind the
    // list and not text still waiting for the delay.
    const QString search = m_context.members ? m_context.members->search() : QString();
    if (search.isEmpty())
        return QStringLiteral("No members yet");
    return QStringLiteral("No one matches \u201C") + search + QStringLiteral("\u201D");
}

QString MembersViewModel::emptyMessage() const
{
    const QString search = m_context.members ? m_context.members->search() : QString();
    return search.isEmpty() ? QStringLiteral("Members you add will appear here.") : QStringLiteral("Try another name, member number or phone number.");
}

bool MembersViewModel::hasMore() const
{
    if (!m_context.members)
        return false;
    const AsyncValue<PagedState<MemberSummary>>& state = m_context.members->state();
    return state.hasValue() && state.value().items.size() < state.value().total;
}

// True while kept rows belong to another search or filter. If they settled for an empty search and
// the controller now loads "ann", the pairs differ; once that load settles, stateChanged() makes
// them equal.
bool MembersViewModel::searching() const
{
    if (!m_context.members || !m_shown || (state() != State::Rows && state() != State::Empty))
        return false;
    return m_context.members->state().isLoading() && *m_shown != std::pair(m_context.members->search(), m_context.members->filter());
}

bool MembersViewModel::canAdd() const
{
    return m_context.permissions && m_context.permissions->read().canEditMembers;
}

void MembersViewModel::setFilter(const QString& key)
{
    if (m_context.members)
        ErrorReporter::detached(m_context.members->setFilter(key));
    // The load is not awaited, so the page is told to read again before it settles.
    Q_EMIT listChanged();
}

void MembersViewModel::scrolled(double offset, double maxExtent)
{
    // When maxExtent is below loadMoreDistance the threshold is negative, so even offset 0 asks
    // for more.
    if (offset > maxExtent - loadMoreDistance)
        loadMore();
}

void MembersViewModel::loadMore()
{
    if (m_context.members)
        ErrorReporter::detached(m_context.members->loadMore());
}

void MembersViewModel::refresh()
{
    if (!m_context.members)
        return;
    m_refreshing = true;
    Q_EMIT refreshingChanged();
    // The task captures the controller itself, so running it needs nothing from this view model.
    runGuarded(
        this, [members = m_context.members] { return members->refresh(); }, [](auto&&...) {},
        [](const QString&) {
            // Shown as the list's error state.
        },
        [this] {
            m_refreshing = false;
            Q_EMIT refreshingChanged();
        });
}

void MembersViewModel::openMember(int row)
{
    const std::optional<MemberSummary> member = m_rows->at(row);
    if (member && m_context.router)
        m_context.router->push(Routes::member(member->id));
}

void MembersViewModel::addMember()
{
    // The right is read again here, so the action does not depend on the page hiding its button.
    if (canAdd() && m_context.router)
        m_context.router->push(QStringLiteral("/member/new"));
}
