/*
 * Turns one watched contribution into the label and value maps a detail page binds to, and runs
 * the draft-only actions: edit, post and delete. Nothing is watched until both a complete context
 * and an id have arrived, in either order. From then on a change of the contribution or of `me`
 * emits changed(), and the getters read the provider's state afresh instead of keeping a copy
 * here. The checks behind the page's buttons are made again when edit, post or delete is called,
 * so those actions don't rely on the page having hidden them.
 */
#include "ui/features/giving/contribution_detail_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/network/api_exception.h"
#include "core/platform/haptics.h"
#include "ui/theme/app_colors.h"
#include "core/utils/fmt.h"
#include "core/utils/guarded_task.h"
#include "data/repositories/church_repository.h"
#include "ui/widgets/toaster.h"
#include "ui/features/shared/contribution_tile/contribution_tile.h"
#include "ui/features/shared/crud/record_actions.h"
#include "ui/routing/routes.h"

#include <QPointer>


namespace {

const QString kContributionsEntity = QStringLiteral("contributions");

// A missing or empty name leaves the bare date and time, with no dangling separator.
QString withBy(const QDateTime& when, const std::optional<QString>& by)
{
    QString text = Fmt::dateTime(when);
    if (by && !by->isEmpty())
        text += QStringLiteral(" · ") + *by;
    return text;
}

QVariantMap detailRow(const QString& label, const QString& value)
{
    return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

}  // namespace

ContributionDetailViewModel::ContributionDetailViewModel(QObject* parent) : QObject(parent) {}

ContributionDetailViewModel::ContributionDetailViewModel(GivingContext context, QObject* parent) : QObject(parent), m_context(std::move(context))
{
    start();
}

void ContributionDetailViewModel::setContextHolder(GivingContextHolder* holder)
{
    // The first holder wins, and a complete context from the constructor counts as taken too, so
    // the watches in start() are set up once.
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context();
    start();
}

void ContributionDetailViewModel::start()
{
    if (!m_context.isComplete())
        return;
    // The properties that depend on rights, such as canEdit, notify through changed(), so a change
    // of `me` emits it and they are read again.
    m_me = m_context.me->watch([this](const auto&) { Q_EMIT changed(); });
    // The page may have given the id before its context.
    if (m_idGiven)
        watchDetail();
    Q_EMIT changed();
}

void ContributionDetailViewModel::setContributionId(qint64 id)
{
    // The watch is part of the test because m_id starts at 0: a first call with id 0 must still go
    // through and start watching.
    if (id == m_id && m_watch.isActive())
        return;
    m_id = id;
    // Kept apart from the id so that start() can tell a given 0 from no id at all.
    m_idGiven = true;
    if (m_context.isComplete())
        watchDetail();
    Q_EMIT contributionIdChanged();
    Q_EMIT changed();
}

void ContributionDetailViewModel::watchDetail()
{
    // The subscription is in place before read() is called, so a state change the read causes is
    // passed on through changed().
    AsyncProvider<ContributionDetail>& entry = m_context.contributionDetail(m_id);
    m_watch = entry.watch([this](const auto&) { Q_EMIT changed(); });
    entry.read();
}

// The pointer leads into the provider's state, so use it at once. Code that waits on something
// first copies what it needs, as runRemove() does with the summary.
const ContributionDetail* ContributionDetailViewModel::detail() const
{
    if (!m_context.contributionDetail || !m_watch.isActive())
        return nullptr;
    const AsyncValue<ContributionDetail>& state = m_context.contributionDetail(m_id).state();
    return state.hasValue() ? &state.value() : nullptr;
}

ContributionDetailViewModel::State ContributionDetailViewModel::state() const
{
    if (!m_context.contributionDetail || !m_watch.isActive())
        return State::Loading;
    const AsyncValue<ContributionDetail>& state = m_context.contributionDetail(m_id).state();
    // The error is tested first and so takes precedence should the entry also hold a value,
    // whereas detail() looks only at the value.
    if (state.hasError())
        return State::Error;
    return state.hasValue() ? State::Data : State::Loading;
}

QString ContributionDetailViewModel::errorText() const
{
    if (!m_context.contributionDetail || !m_watch.isActive())
        return QString();
    return m_context.contributionDetail(m_id).state().errorText();
}

// The shared condition of canEdit(), canDelete() and showPostBar(). With no contribution loaded it
// is false, so none of the three actions is offered.
bool ContributionDetailViewModel::isLoadedDraft() const
{
    const ContributionDetail* d = detail();
    return d && d->summary.isDraft();
}

bool ContributionDetailViewModel::canEdit() const
{
    return isLoadedDraft() && m_context.canDo(kContributionsEntity, EntityAction::write);
}

bool ContributionDetailViewModel::canDelete() const
{
    return isLoadedDraft() && m_context.canDo(kContributionsEntity, EntityAction::remove);
}

bool ContributionDetailViewModel::showPostBar() const
{
    return isLoadedDraft() && m_context.permissions().canRecordGiving;
}

QVariantMap ContributionDetailViewModel::hero() const
{
    const ContributionDetail* d = detail();
    // An empty map means nothing is loaded, so the page has to cope with the keys being absent.
    if (!d)
        return {};
    const ContributionSummary& s = d->summary;
    return QVariantMap{{QStringLiteral("icon"), ContributionTile::iconFor(s.paymentMethod)},
                       {QStringLiteral("method"), Fmt::title(s.paymentMethod.value_or(QString()))},
                       {QStringLiteral("statusKind"), s.statusKind},
                       {QStringLiteral("posted"), s.isPosted()},
                       {QStringLiteral("reversed"), s.isReversed()},
                       {QStringLiteral("amount"), Fmt::money(s.amount, s.currency)},
                       {QStringLiteral("line"), s.number + QStringLiteral("  ·  ") + Fmt::date(s.date)}};
}

QVariantMap ContributionDetailViewModel::giver() const
{
    const ContributionDetail* d = detail();
    if (!d)
        return {};
    const ContributionSummary& s = d->summary;
    // The member id decides both the subtitle and whether the card can be tapped. openGiver()
    // tests the same id, so a call for a visitor's gift does nothing.
    const bool member = s.memberId.has_value();
    return QVariantMap{{QStringLiteral("name"), s.giver},
                       {QStringLiteral("title"), Fmt::title(s.giver)},
                       {QStringLiteral("subtitle"), member ? Fmt::phone(d->contributorPhone.value_or(QString()))
                                                           : QStringLiteral("Visitor / not linked to a member")},
                       {QStringLiteral("tappable"), member}};
}

QVariantList ContributionDetailViewModel::lines() const
{
    const ContributionDetail* d = detail();
    return d ? fundLines(*d) : QVariantList();
}

QVariantList ContributionDetailViewModel::fundLines(const ContributionDetail& detail)
{
    const ContributionDetail* d = &detail;
    // Shares are measured against the sum of the lines, not the summary's amount: lines of 300 and
    // 100 give 0.75 and 0.25. A sum of zero gives a share of 0 instead of dividing by zero.
    double sum = 0.0;
    for (const ContributionLine& line : d->lines)
        sum += line.amount;
    QVariantList out;
    for (const ContributionLine& line : d->lines) {
        out.append(QVariantMap{{QStringLiteral("fund"), Fmt::title(line.fund)},
                               {QStringLiteral("color"), AppColors::forLabel(line.fund)},
                               {QStringLiteral("amount"), Fmt::money(line.amount, d->summary.currency)},
                               {QStringLiteral("share"), sum != 0.0 ? line.amount / sum : 0.0},
                               {QStringLiteral("note"), line.pledge ? QStringLiteral("Toward pledge ") + *line.pledge : QString()}});
    }
    return out;
}

QVariantList ContributionDetailViewModel::details() const
{
    const ContributionDetail* d = detail();
    return d ? detailRows(*d, m_context.baseCurrency()) : QVariantList();
}

// Reference, source, campus and recording rows appear even when blank, the others only when they
// apply. Positions therefore vary, and a row is best found by its label.
QVariantList ContributionDetailViewModel::detailRows(const ContributionDetail& detail, const QString& base)
{
    const ContributionDetail* d = &detail;
    const ContributionSummary& s = d->summary;
    // The base amount is in the church's own currency, not always shillings.
    QVariantList out;
    out.append(detailRow(QStringLiteral("Transaction reference"), d->reference.value_or(QString())));
    out.append(detailRow(QStringLiteral("Captured via"), Fmt::title(s.source.value_or(QString()))));
    out.append(detailRow(QStringLiteral("Campus"), Fmt::title(d->campus.value_or(QString()))));
    if (d->batch)
        out.append(detailRow(QStringLiteral("Batch"), *d->batch));
    // Left out when it would only repeat the amount: same currency and same figure. A USD 100 gift
    // in a KES church gets the row.
    if (s.currency != base || d->baseAmount != s.amount)
        out.append(detailRow(QStringLiteral("In base currency"), Fmt::money(d->baseAmount, base)));
    // Formatted in the gift's own currency, unlike the base amount above.
    if (d->refundedAmount > 0)
        out.append(detailRow(QStringLiteral("Refunded"), Fmt::money(d->refundedAmount, s.currency)));
    out.append(detailRow(QStringLiteral("Recorded"), withBy(d->recordedOn, d->recordedBy)));
    if (d->postedOn)
        out.append(detailRow(QStringLiteral("Posted"), withBy(*d->postedOn, d->postedBy)));
    return out;
}

void ContributionDetailViewModel::retry()
{
    if (m_context.contributionDetail)
        m_context.contributionDetail(m_id).invalidate();
}

void ContributionDetailViewModel::edit()
{
    if (canEdit() && m_context.navigation.push)
        m_context.navigation.push(Routes::editContribution(m_id));
}

void ContributionDetailViewModel::openGiver()
{
    const ContributionDetail* d = detail();
    if (d && d->summary.memberId && m_context.navigation.push)
        m_context.navigation.push(Routes::member(*d->summary.memberId));
}

void ContributionDetailViewModel::requestPost()
{
    // Tested here and again in runPost(), because the contribution or the rights may change while
    // the question is open.
    if (showPostBar() && !m_posting)
        Q_EMIT postRequested();
}

void ContributionDetailViewModel::setPosting(bool posting)
{
    if (m_posting == posting)
        return;
    m_posting = posting;
    Q_EMIT postingChanged();
}

void ContributionDetailViewModel::post()
{
    ErrorReporter::detached(runPost());
}

QCoro::Task<void> ContributionDetailViewModel::runPost()
{
    // The flag is tested and set before anything is awaited, so a second call during a running
    // post ends here. A true showPostBar() also means detail() is not null, which the memberId
    // capture below relies on.
    if (m_posting || !showPostBar())
        co_return;
    setPosting(true);
    // The toaster may be destroyed while the request runs; the QPointer is then null and the
    // callbacks skip the message.
    const QPointer<Toaster> toaster = m_context.toaster;
    // The lists follow a posted gift whether or not its page is still open.
    auto post = [refresh = m_context.refreshAfterWrite, repository = m_context.repository(), id = m_id,
                 memberId = detail()->summary.memberId]() -> QCoro::Task<void> {
        // An exception here skips both the refresh and the haptic tap. The lambda works on
        // captured copies only, never on `this`.
        co_await repository->postContribution(id);
        if (refresh)
            refresh(id, memberId, std::nullopt);
        Haptics::mediumTap();
    };
    // The posting flag is cleared in the last callback, so nothing after the co_await touches a
    // member.
    QCoro::Task<void> run = runGuarded(
        this, std::move(post),
        [toaster] {
            if (toaster)
                toaster->show(QStringLiteral("Contribution posted"));
        },
        [toaster](const QString& error) {
            if (toaster)
                toaster->show(error, true);
        },
        [this] { setPosting(false); });
    co_await std::move(run);
}

void ContributionDetailViewModel::remove()
{
    // The wrapper awaits the bool and drops it, giving detached() a Task<void>. The task is a
    // parameter, not a capture: parameters live in the coroutine's frame, while captures would die
    // with the temporary lambda.
    ErrorReporter::detached([](QCoro::Task<bool> task) -> QCoro::Task<void> { co_await std::move(task); }(runRemove()));
}

QCoro::Task<bool> ContributionDetailViewModel::runRemove()
{
    if (!canDelete())
        co_return false;
    // Copied because detail() points into state that may change while the confirmation and the
    // deletion are awaited.
    const ContributionSummary summary = detail()->summary;
    const std::shared_ptr<ChurchRepository> repository = m_context.repository();
    const QString message = QStringLiteral("Draft %1 (%2) will be deleted.").arg(summary.number, Fmt::money(summary.amount, summary.currency));
    // Holds the repository and the summary by value, so the deletion doesn't need this object's
    // members.
    RecordAction action = [repository, summary] { return repository->deleteContribution(summary); };
    QCoro::Task<bool> deleting = deleteWithConfirm(m_context.deleteFlow, this, QStringLiteral("Delete draft?"), message, std::move(action),
                                                   QStringLiteral("Draft deleted"), [pop = m_context.navigation.pop] {
                                                       if (pop)
                                                           pop();
                                                   });
    const bool done = co_await std::move(deleting);
    co_return done;
}
