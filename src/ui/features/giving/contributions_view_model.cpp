/*
 * Keeps the contributions list on screen in step with its controller. Typing, chips, scrolling and
 * refresh only send requests to the controller; answers come back through the watch, which runs
 * rebuild(). That method derives the state, error, paging and searching flags from the
 * controller's current value and regroups the rows by day. Requests do nothing until a complete
 * context has been set, because controller() is null before then.
 */
#include "ui/features/giving/contributions_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/utils/free_memory.h"
#include "core/utils/guarded_task.h"
#include "data/repositories/church_repository.h"

#include <QTimer>

namespace {

struct Chip {
    const QString& key;
    const char* label;
};

const Chip kChips[] = {{ContributionStatusFilter::all, "All"},
                       {ContributionStatusFilter::posted, "Posted"},
                       {ContributionStatusFilter::draft, "Drafts"},
                       {ContributionStatusFilter::voided, "Voided"}};

}  // namespace

ContributionsViewModel::ContributionsViewModel(QObject* parent) : QObject(parent) {}

ContributionsViewModel::ContributionsViewModel(GivingContext context, QObject* parent) : QObject(parent), m_context(std::move(context))
{
    start();
}

void ContributionsViewModel::setContextHolder(GivingContextHolder* holder)
{
    // A context given through the constructor also counts as taken, so start() cannot run a second
    // time from here.
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context();
    start();
}

void ContributionsViewModel::start()
{
    if (!m_context.isComplete())
        return;
    m_search = m_context.debouncers(searchDelay);
    // Watching comes before read(), so a change that the read sets off reaches rebuild(). The
    // direct call below shows whatever the controller already holds.
    m_watch = m_context.contributions->watch([this](const auto&) { rebuild(); });
    m_context.contributions->read();
    rebuild();
}

ContributionsViewModel::~ContributionsViewModel()
{
    if (m_search)
        m_search->cancel();
}

ContributionsController* ContributionsViewModel::controller() const
{
    return m_context.contributions;
}

void ContributionsViewModel::rebuild()
{
    const ContributionsController* list = controller();
    State shown = State::Loading;
    QString error;
    bool more = false;
    bool searching = false;
    bool fresh = false;
    if (list) {
        const AsyncValue<ContributionsController::State>& state = list->state();
        const Query asked{list->search(), list->filter()};
        if (state.isLoading()) {
            // m_shown still names the query behind the visible rows. With "" shown and "ann" asked
            // this is true; reloading the same query, or loading for the first time, leaves it
            // false.
            searching = m_shown && *m_shown != asked;
        } else if (state.hasValue()) {
            // Must be compared before m_shown is overwritten. The very first rows have nothing to
            // differ from, so they are not fresh.
            fresh = m_shown && *m_shown != asked;
            m_shown = asked;
        }
        if (state.hasError()) {
            shown = State::Error;
            error = state.errorText();
            m_groups.setGroups({});
        } else if (state.hasValue()) {
            // Reached during a reload too if the old value is still held, which keeps its rows on
            // screen.
            const ContributionsController::State& paged = state.value();
            shown = paged.items.isEmpty() ? State::Empty : State::List;
            // With 50 rows loaded of 120 there is more; at 120 of 120 there is not.
            more = paged.items.size() < paged.total;
            m_groups.setGroups(groupContributionsByDay(paged.items, m_context.clock->now()));
            // Sign-in, home, the giving reads and the page's first drawing free tens of
            // megabytes that the C library keeps unless asked: once, a moment after the
            // list's first page.
            if (!m_trimmed) {
                m_trimmed = true;
                QTimer::singleShot(trimDelayMs, this, [] { returnFreedMemory(); });
            }
        }
    }
    m_state = shown;
    m_errorText = error;
    m_hasMore = more;
    m_searching = searching;
    Q_EMIT stateChanged();
    // Sent last, when the groups and properties already hold the new rows. An empty or failed
    // result does not send it.
    if (fresh && shown == State::List)
        Q_EMIT firstRowsShown();
}

void ContributionsViewModel::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    if (!m_search)
        return;
    // The text is captured by value, so the delayed call searches for what was typed when it was
    // scheduled.
    m_search->call(whileOwnerExists(this, [this, text] {
        if (controller())
            ErrorReporter::detached(controller()->setSearch(text));
    }));
}

QString ContributionsViewModel::filter() const
{
    const ContributionsController* list = controller();
    return list ? list->filter() : ContributionStatusFilter::all;
}

QVariantList ContributionsViewModel::chips() const
{
    const QString current = filter();
    QVariantList out;
    for (const Chip& chip : kChips) {
        out.append(QVariantMap{{QStringLiteral("key"), chip.key},
                               {QStringLiteral("label"), QString::fromLatin1(chip.label)},
                               {QStringLiteral("selected"), chip.key == current}});
    }
    return out;
}

void ContributionsViewModel::chooseFilter(const QString& value)
{
    if (ContributionsController* list = controller()) {
        ErrorReporter::detached(list->setFilter(value));
        Q_EMIT stateChanged();  // the chip shows the choice while the list reloads
    }
}

void ContributionsViewModel::scrolled(double offset, double maxExtent)
{
    // With an extent of 2000, an offset of 1601 asks for a page and 1600 does not. A list with an
    // extent below 400 asks at any offset from 0 up.
    if (offset > maxExtent - loadMoreDistance)
        loadMore();
}

void ContributionsViewModel::loadMore()
{
    if (ContributionsController* list = controller())
        ErrorReporter::detached(list->loadMore());
}

void ContributionsViewModel::refresh()
{
    ContributionsController* list = controller();
    if (!list)
        return;
    m_refreshing = true;
    Q_EMIT refreshingChanged();
    // The result and error callbacks are empty because the watch already brings either outcome to
    // rebuild(); only the refreshing flag is handled here.
    runGuarded(
        this, [list] { return list->refresh(); }, [](const auto&) {}, [](const QString&) {},
        [this] {
            m_refreshing = false;
            Q_EMIT refreshingChanged();
        });
}
