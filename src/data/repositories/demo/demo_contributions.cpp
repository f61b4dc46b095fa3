/*
 * Keeps the demo's contributions: lists, reads, creates, changes, posts and deletes the DemoGift
 * records in the DemoChurch that the repository points to. The operations await answer() and then
 * run to their end without suspending again, so references into church.gifts hold until the
 * operation itself alters the list. New data passes the file-local checks and helpers before the
 * list is touched, and refusals raised here are ApiExceptions with code 400. A gift begins as a
 * draft or as posted, and changing, posting and deleting are open to drafts alone.
 */
#include "core/network/api_exception.h"
#include "core/utils/money.h"
#include "data/repositories/demo/demo_church_data.h"
#include "data/repositories/demo/demo_church_repository.h"

#include <algorithm>

namespace {

// The demo's pages of contributions hold 30, whatever the caller asks.
constexpr int kPage = 30;

// Null stands for an unknown id: a create refuses it, an update keeps the method it had. The
// pointer leads into the lookups' own list, which must outlive its use.
const PaymentMethodItem* methodById(qint64 id)
{
    for (const PaymentMethodItem& method : DemoChurch::lookups().paymentMethods) {
        if (method.id == id)
            return &method;
    }
    return nullptr;
}

// A missing id and an unknown one both give null, so a create falls back to KES and an update
// leaves the currency as it was.
const CurrencyItem* currencyById(std::optional<qint64> id)
{
    if (!id)
        return nullptr;
    for (const CurrencyItem& currency : DemoChurch::lookups().currencies) {
        if (currency.id == *id)
            return &currency;
    }
    return nullptr;
}

// The empty list needs its own test because any_of is false for it. An amount of 0.004 is above
// zero but rounds to 0.00, so it is refused.
void checkLines(const NewContribution& c)
{
    // Written as "not above zero" so that a NaN amount is refused too; a line is what is kept of it.
    const bool bad = c.lines.isEmpty() ||
                     std::any_of(c.lines.cbegin(), c.lines.cend(), [](const NewContributionLine& l) { return !(Money::round(l.amount) > 0); });
    if (bad)
        throw ApiException(QStringLiteral("Add at least one fund with an amount greater than zero."), 400);
}

// Keeps the caller's order and does not merge two lines for the same fund. One unknown fund id
// refuses the whole contribution.
QList<DemoFundLine> fundLines(const NewContribution& c)
{
    QList<DemoFundLine> lines;
    for (const NewContributionLine& line : c.lines) {
        const QList<LookupItem>& funds = DemoChurch::lookups().funds;
        const auto fund = std::find_if(funds.cbegin(), funds.cend(), [&](const LookupItem& f) { return f.id == line.fundId; });
        if (fund == funds.cend())
            throw ApiException(QStringLiteral("Select a fund for every line."), 400);
        lines << DemoFundLine{*fund, Money::round(line.amount)};
    }
    return lines;
}

// A reference of blanks comes back as a present but empty string, which is why a create tests for
// emptiness too. " qk7 " becomes "QK7", so the duplicate check can use plain equality.
std::optional<QString> cleanReference(const std::optional<QString>& reference)
{
    return reference ? std::optional<QString>(reference->trimmed().toUpper()) : std::nullopt;
}

// Member, giver name, anonymity, lines and date as a create and an update both take them.
void takeGiver(DemoChurch& church, DemoGift& gift, const NewContribution& c)
{
    gift.memberId = c.memberId ? std::optional<qint64>(church.memberById(*c.memberId).id) : std::nullopt;
    // An anonymous gift drops the typed name but keeps the member id set above.
    gift.contributorName = c.isAnonymous || !c.contributorName ? std::nullopt : std::optional<QString>(c.contributorName->toUpper());
    gift.isAnonymous = c.isAnonymous;
    // This can throw after the fields above have changed, so the gift passed in must not be the
    // stored one: a create passes a new gift, an update a copy.
    gift.lines = fundLines(c);
    gift.date = c.date;
}

// Status and poster change together, so a draft carries no poster.
void takeStatus(const DemoChurch& church, DemoGift& gift, bool post)
{
    gift.status = post ? ContributionStatusKind::posted : ContributionStatusKind::draft;
    gift.postedBy = post ? std::optional<QString>(church.userName(QStringLiteral("demo-1"))) : std::nullopt;
}

}  // namespace

// A refunded gift is found under the voided filter, and a filter other than these three lets every
// gift through.
bool DemoChurch::passesStatus(const DemoGift& gift, const QString& filter)
{
    if (filter == ContributionStatusFilter::posted)
        return gift.status == ContributionStatusKind::posted;
    if (filter == ContributionStatusFilter::draft)
        return gift.status == ContributionStatusKind::draft;
    if (filter == ContributionStatusFilter::voided)
        return gift.status == ContributionStatusKind::voided || gift.status == ContributionStatusKind::refunded;
    return true;
}

ContributionDetail DemoChurch::detail(const DemoGift& gift) const
{
    const DemoMember* member = memberOf(gift);
    const bool posted = gift.status == ContributionStatusKind::posted;
    std::optional<QString> batch;
    if (gift.source == DemoSource::batch) {
        const QDate day = gift.date.date();
        // Whole weeks since 1 January, counted from 0: 7 January gives 0, 8 January gives 1 and 1
        // February, 31 days on, gives 4. Batch gifts of the same week thus share a number.
        const qint64 week = QDate(day.year(), 1, 1).daysTo(day) / 7;
        batch = numbered(QStringLiteral("BAT"), day.year(), week);
    }
    QList<ContributionLine> lines;
    for (const DemoFundLine& line : gift.lines)
        lines << ContributionLine{.fund = line.fund.name, .amount = line.amount, .pledge = std::nullopt};
    // The posting time is derived from the gift's date, three hours later, so 09:00 reads 12:00. A
    // posted gift without a poster names demo-3, and mobile money has no recorder.
    return ContributionDetail{
        .summary = summary(gift),
        .reference = gift.reference,
        .contributorPhone = member ? std::optional<QString>(member->phone) : std::nullopt,
        .baseAmount = gift.total(),
        .refundedAmount = 0,
        .campus = member ? member->campus.name : QStringLiteral("MAIN CAMPUS"),
        .batch = batch,
        .postedOn = posted ? std::optional<QDateTime>(gift.date.addSecs(3 * 3600)) : std::nullopt,
        .postedBy = posted ? std::optional<QString>(gift.postedBy.value_or(userName(QStringLiteral("demo-3")))) : std::nullopt,
        .recordedBy = gift.source == DemoSource::mobileMoney ? std::nullopt : std::optional<QString>(userName(QStringLiteral("demo-2"))),
        .recordedOn = gift.date,
        .lines = lines,
    };
}

QCoro::Task<Paged<ContributionSummary>> DemoChurchRepository::contributions(std::optional<QString> search, int skip, QString status, int take)
{
    search = boundedSearch(std::move(search));
    co_await answer();
    const DemoChurch& church = *m_church;
    const QString q = search.value_or(QString()).trimmed().toUpper();
    QList<const DemoGift*> found;
    for (const DemoGift& gift : church.gifts) {
        if (!DemoChurch::passesStatus(gift, status))
            continue;
        // contains() is case sensitive, so a match relies on number, name and reference being in
        // upper case like the term.
        if (!q.isEmpty() && !gift.number.contains(q) && !church.giverName(gift).contains(q) && !gift.reference.value_or(QString()).contains(q))
            continue;
        found << &gift;
    }
    // Newest first; gifts of the same date keep their order in church.gifts, so pages agree from
    // call to call while the list is unchanged.
    std::stable_sort(found.begin(), found.end(), [](const DemoGift* a, const DemoGift* b) { return a->date > b->date; });
    co_return church.page<ContributionSummary>(found, skip, kPage);
}

QCoro::Task<ContributionDetail> DemoChurchRepository::contribution(qint64 id)
{
    co_await answer();
    co_return m_church->detail(m_church->giftById(id));
}

// The gift is appended after the last check, so a refused contribution leaves church.gifts as it
// was.
QCoro::Task<ContributionDetail> DemoChurchRepository::createContribution(NewContribution c)
{
    co_await answer();
    DemoChurch& church = *m_church;
    checkLines(c);
    const PaymentMethodItem* method = methodById(c.paymentMethodId);
    if (method == nullptr)
        throw ApiException(QStringLiteral("Select a payment method."), 400);
    if (method->requiresReference && c.reference.value_or(QString()).trimmed().isEmpty())
        throw ApiException(method->name + QStringLiteral(" requires a transaction reference."), 400);
    const std::optional<QString> reference = cleanReference(c.reference);
    if (reference && !reference->isEmpty()) {
        // Method and cleaned reference must both match, so one reference under two methods is
        // accepted. The status is not looked at: a voided gift still blocks its reference.
        const bool seen = std::any_of(church.gifts.cbegin(), church.gifts.cend(),
                                      [&](const DemoGift& g) { return g.method.id == method->id && g.reference == reference; });
        if (seen)
            throw ApiException(QStringLiteral("A contribution with this transaction reference has already been recorded."), 400);
    }

    DemoGift gift;
    gift.id = 1;
    // One above the highest id present, or 1 for an empty list: ids 3, 7 and 5 give 8. The number
    // below is built from it.
    for (const DemoGift& g : std::as_const(church.gifts))
        gift.id = std::max(gift.id, g.id + 1);
    gift.number = DemoChurch::numbered(QStringLiteral("PMT"), church.year(), gift.id);
    const CurrencyItem* currency = currencyById(c.currencyId);
    gift.currency = currency ? currency->code : QStringLiteral("KES");
    takeGiver(church, gift, c);
    gift.method = *method;
    gift.reference = reference;
    gift.source = DemoSource::app;
    takeStatus(church, gift, c.post);
    church.gifts << gift;
    co_return church.detail(church.gifts.last());
}

// The argument existing supplies just the id. The status is read from the stored gift, so an
// outdated copy held by the caller cannot get a posted gift changed.
QCoro::Task<ContributionDetail> DemoChurchRepository::updateContribution(ContributionDetail existing, NewContribution c)
{
    co_await answer();
    DemoChurch& church = *m_church;
    DemoGift& stored = church.giftById(existing.summary.id);
    if (stored.status != ContributionStatusKind::draft)
        throw ApiException(stored.number + QStringLiteral(" is ") + stored.status + QStringLiteral("; only drafts can be changed."), 400);
    checkLines(c);

    // An update neither asks for a reference nor refuses one seen before.
    DemoGift gift = stored;
    takeGiver(church, gift, c);
    if (const PaymentMethodItem* method = methodById(c.paymentMethodId))
        gift.method = *method;
    gift.reference = cleanReference(c.reference);
    if (const CurrencyItem* currency = currencyById(c.currencyId))
        gift.currency = currency->code;
    takeStatus(church, gift, c.post);
    // Stored is overwritten once the steps that may refuse are past, so a failed update leaves the
    // old draft whole.
    stored = gift;
    co_return church.detail(stored);
}

// Changes the stored gift in place. The draft check keeps a second posting from replacing the
// poster and a voided gift from turning posted.
QCoro::Task<ContributionDetail> DemoChurchRepository::postContribution(qint64 id)
{
    co_await answer();
    DemoChurch& church = *m_church;
    DemoGift& gift = church.giftById(id);
    if (gift.status != ContributionStatusKind::draft)
        throw ApiException(QStringLiteral("Contribution ") + gift.number + QStringLiteral(" is already ") + gift.status + QLatin1Char('.'), 400);
    takeStatus(church, gift, true);
    co_return church.detail(gift);
}

QCoro::Task<void> DemoChurchRepository::deleteContribution(ContributionSummary c)
{
    co_await answer();
    DemoChurch& church = *m_church;
    const DemoGift& gift = church.giftById(c.id);
    if (gift.status != ContributionStatusKind::draft)
        throw ApiException(gift.number + QStringLiteral(" is ") + gift.status + QStringLiteral("; only drafts can be deleted."), 400);
    // Copied out because gift refers to an element of the list that removeIf rearranges; read
    // inside the predicate, it could yield another gift's id.
    const qint64 id = gift.id;
    church.gifts.removeIf([id](const DemoGift& g) { return g.id == id; });
}
