/*
 * Holds the fields of a form that records a new gift or edits a draft, checks them and saves them
 * through the church repository. open() needs a complete context; it watches the lookups, and the
 * draft when editing, and settle() fills the fields once when the data is there. After that the
 * setters change a field and call bump(), whose changed() signal rebuilds the line rows; adding or
 * removing a line emits linesChanged() as well. runSave() turns the error texts on, and sends a
 * snapshot of the fields only if they are complete.
 */
#include "ui/features/giving/contribution_form_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/network/api_exception.h"
#include "core/platform/haptics.h"
#include "core/utils/amount_text.h"
#include "core/utils/fmt.h"
#include "core/utils/guarded_task.h"
#include "core/utils/money.h"
#include "data/repositories/church_repository.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/toaster.h"
#include "ui/features/shared/member_picker/member_picker.h"
#include "ui/routing/routes.h"

#include <QPointer>

namespace {

QVariantMap choiceItem(const QString& label, const QVariant& key)
{
    return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("key"), key}};
}

}  // namespace

double ContributionFormViewModel::LineDraft::value() const
{
    // What the store keeps of the line, so the total and the checks show what is saved.
    return Money::round(AmountText::value(amountText));
}

// Qt calls directly connected slots in the order of connection. The other constructor delegates to
// this one, so showLines() is connected ahead of listeners that attach to the finished object.
ContributionFormViewModel::ContributionFormViewModel(QObject* parent) : QObject(parent)
{
    // First of the listeners, so whoever follows either signal reads the new lines.
    connect(this, &ContributionFormViewModel::linesChanged, this, &ContributionFormViewModel::showLines);
    connect(this, &ContributionFormViewModel::changed, this, &ContributionFormViewModel::showLines);
}

ContributionFormViewModel::ContributionFormViewModel(GivingContext context, QObject* parent) : ContributionFormViewModel(parent)
{
    m_context = std::move(context);
    start();
}

void ContributionFormViewModel::setContextHolder(GivingContextHolder* holder)
{
    // A second context would run start() again and set the date back to now, so later holders are
    // turned away.
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context();
    start();
}

void ContributionFormViewModel::start()
{
    if (!m_context.isComplete())
        return;
    // A new gift is dated at the current moment; for a draft, fill() later puts its own date in
    // place.
    m_date = m_context.clock->now();
    bump();
}

void ContributionFormViewModel::open(qint64 contributionId, const QString& member)
{
    // A call made before the context is complete leaves m_opened false, so open() can be called
    // again later. After one successful call further ones do nothing.
    if (m_opened || !m_context.isComplete())
        return;
    m_opened = true;
    m_id = contributionId;
    // An edit starts with posting off, so saving leaves the gift a draft unless the user switches
    // posting on.
    if (editing())
        m_post = false;

    // Lookups and draft load independently and may arrive in either order. Both watches lead to
    // settle(), which leaves the fields alone until it has what it needs.
    m_lookups = m_context.lookups->watch([this](const auto&) { settle(); });
    m_context.lookups->read();
    if (editing()) {
        AsyncProvider<ContributionDetail>& detail = m_context.contributionDetail(m_id);
        m_detail = detail.watch([this](const auto&) { settle(); });
        detail.read();
    }
    // `member` may be empty or not a number: "42" loads member 42, while "" or "abc" leaves the
    // giver unchosen.
    bool whole = false;
    const qint64 memberId = member.toLongLong(&whole);
    if (whole && !member.isEmpty())
        loadMember(memberId);
    // Called directly as well, so data that is already at hand fills the form without waiting for
    // a change.
    settle();
}

// The member arrives later through setMember(). Until then a draft given by a member has its giver
// kind set but no member, and giverComplete() holds back a save.
void ContributionFormViewModel::loadMember(qint64 id)
{
    runGuarded(
        this, [memberDetail = m_context.memberDetail, id] { return memberDetail(id).future(); },
        [this](const MemberDetail& detail) { setMember(detail.summary); },
        [](const QString&) {
            // The giver stays unchosen: the user picks one.
        });
}

const Lookups* ContributionFormViewModel::lookups() const
{
    if (!m_lookups.isActive())
        return nullptr;
    const AsyncValue<Lookups>& state = m_context.lookups->state();
    return state.hasValue() ? &state.value() : nullptr;
}

// Null for a new gift as well as for a draft that has not loaded, so ask editing() where the
// difference matters.
const ContributionDetail* ContributionFormViewModel::existing() const
{
    if (!editing() || !m_detail.isActive())
        return nullptr;
    const AsyncValue<ContributionDetail>& state = m_context.contributionDetail(m_id).state();
    return state.hasValue() ? &state.value() : nullptr;
}

void ContributionFormViewModel::settle()
{
    const Lookups* codes = lookups();
    // Filling happens once. Later refreshes of the lookups or the draft only bump(), so they don't
    // overwrite what the user has entered. A draft needs the lookups too, because its method,
    // currency and funds are matched against them.
    if (codes && !m_initialised) {
        if (!editing()) {
            applyDefaults(*codes);
        } else if (const ContributionDetail* draft = existing()) {
            fill(*codes, *draft);
        }
    }
    bump();
}

ContributionFormViewModel::State ContributionFormViewModel::state() const
{
    if (!m_lookups.isActive())
        return State::Loading;
    const AsyncValue<Lookups>& codes = m_context.lookups->state();
    if (codes.hasError() || detailFailed())
        return State::Error;
    if (!codes.hasValue())
        return State::Loading;
    // When editing, loaded lookups are not enough: until the draft has been copied in, the form
    // would show empty fields, so it stays Loading.
    return m_initialised ? State::Form : State::Loading;
}

QString ContributionFormViewModel::errorText() const
{
    if (detailFailed())
        return m_context.contributionDetail(m_id).state().errorText();
    return m_lookups.isActive() ? m_context.lookups->state().errorText() : QString();
}

// Once filled, the form works on its own copy of the draft, so a later failure of the provider
// doesn't replace the form with an error.
bool ContributionFormViewModel::detailFailed() const
{
    return editing() && m_detail.isActive() && !m_initialised && m_context.contributionDetail(m_id).state().hasError();
}

void ContributionFormViewModel::retry()
{
    // Retries the source whose message errorText() shows. If both have failed, this call
    // invalidates the draft only, and the lookups stay as they are.
    if (detailFailed())
        m_context.contributionDetail(m_id).invalidate();
    else if (m_context.lookups)
        m_context.lookups->invalidate();
}

void ContributionFormViewModel::close()
{
    if (m_context.navigation.pop)
        m_context.navigation.pop();
}

ContributionFormViewModel::LineDraft ContributionFormViewModel::makeLine(std::optional<LookupItem> fund, std::optional<double> amount)
{
    // Keys come from a counter and are not reused, so a line keeps its identity when others go:
    // removing 2 from 1, 2, 3 leaves 1 and 3, and the next line gets 4. No amount gives an empty
    // field, not a zero.
    return LineDraft{.key = m_nextKey++, .fund = std::move(fund), .amountText = amount ? AmountText::write(*amount) : QString()};
}

void ContributionFormViewModel::applyDefaults(const Lookups& codes)
{
    m_initialised = true;
    // The first mobile money method is preselected wherever it stands in the list, otherwise the
    // first method of any kind. With no methods m_method stays empty, and runSave() then refuses
    // to save.
    m_method.reset();
    for (const PaymentMethodItem& method : codes.paymentMethods) {
        if (method.isMobileMoney) {
            m_method = method;
            break;
        }
    }
    if (!m_method && !codes.paymentMethods.isEmpty())
        m_method = codes.paymentMethods.first();
    m_currency = codes.baseCurrency();
    // A new gift starts with one line, on the first fund if there is one, with its amount left
    // blank.
    m_lines = {makeLine(codes.funds.isEmpty() ? std::nullopt : std::optional<LookupItem>(codes.funds.first()), std::nullopt)};
    // settle() calls bump() right after this, so only the signal about the lines is needed here.
    Q_EMIT linesChanged();
}

void ContributionFormViewModel::fill(const Lookups& codes, const ContributionDetail& draft)
{
    m_initialised = true;
    const ContributionSummary& s = draft.summary;
    // The kind is worked out in this order: a member id means a member, the name "anonymous" in
    // any letter case an anonymous gift, and any other name a visitor.
    if (s.memberId) {
        m_giverKind = GiverKind::Member;
        // Kept apart from m_member, which the user may change. runSave() passes both ids to the
        // refresh, so a gift moved to another member reports the old one as well.
        m_filledMemberId = s.memberId;
        loadMember(*s.memberId);
    } else if (s.giver.toUpper() == QLatin1String("ANONYMOUS")) {
        m_giverKind = GiverKind::Anonymous;
    } else {
        m_giverKind = GiverKind::Visitor;
        // The field gets the name as Fmt::title() writes it, and contribution() sends that
        // spelling back unless the user changes it.
        m_visitorName = Fmt::title(s.giver);
    }
    m_date = s.date;
    m_method = Lookups::byName(codes.paymentMethods, s.paymentMethod, [](const PaymentMethodItem& m) { return m.name; });
    // A draft whose method is not found among the lookups comes up with the first one instead.
    if (!m_method && !codes.paymentMethods.isEmpty())
        m_method = codes.paymentMethods.first();
    m_currency.reset();
    for (const CurrencyItem& c : codes.currencies) {
        if (c.code == s.currency) {
            m_currency = c;
            break;
        }
    }
    // A currency code missing from the lookups falls back to the base currency.
    if (!m_currency)
        m_currency = codes.baseCurrency();
    m_reference = draft.reference.value_or(QString());
    m_lines.clear();
    // The draft's lines carry a fund name, so the fund is looked up by name. A line left without a
    // fund needs one chosen before linesComplete() accepts it.
    for (const ContributionLine& l : draft.lines)
        m_lines.append(makeLine(Lookups::named(codes.funds, l.fund), l.amount));
    // A draft without lines still gets one to type into, as a new gift does.
    if (m_lines.isEmpty())
        m_lines.append(makeLine(codes.funds.isEmpty() ? std::nullopt : std::optional<LookupItem>(codes.funds.first()), std::nullopt));
    Q_EMIT linesChanged();
}

QString ContributionFormViewModel::title() const
{
    if (!editing())
        return QStringLiteral("Record a gift");
    const ContributionDetail* draft = existing();
    return QStringLiteral("Edit draft ") + (draft ? draft->summary.number : QString());
}

QString ContributionFormViewModel::currencyCode() const
{
    // Stands in until the lookups have set a currency, so totalText() has a code to format with.
    return m_currency ? m_currency->code : QStringLiteral("KES");
}

double ContributionFormViewModel::total() const
{
    QList<double> amounts;
    for (const LineDraft& l : m_lines)
        amounts << l.value();
    return Money::total(amounts);
}

QString ContributionFormViewModel::totalText() const
{
    return Fmt::money(total(), currencyCode());
}

QString ContributionFormViewModel::saveLabel() const
{
    if (m_post)
        return QStringLiteral("Post ") + totalText();
    return editing() ? QStringLiteral("Save changes") : QStringLiteral("Save draft");
}

QVariantList ContributionFormViewModel::giverSegments() const
{
    return {choiceItem(QStringLiteral("Member"), int(GiverKind::Member)), choiceItem(QStringLiteral("Visitor"), int(GiverKind::Visitor)),
            choiceItem(QStringLiteral("Anonymous"), int(GiverKind::Anonymous))};
}

void ContributionFormViewModel::setGiverKind(GiverKind kind)
{
    // QML may hand any number.
    if (kind == m_giverKind || (kind != GiverKind::Member && kind != GiverKind::Visitor && kind != GiverKind::Anonymous))
        return;
    m_giverKind = kind;  // the chosen member and the typed name stay for a switch back
    bump();
}

QString ContributionFormViewModel::memberName() const
{
    return m_member ? m_member->fullName : QString();
}

QString ContributionFormViewModel::memberText() const
{
    return m_member ? Fmt::title(m_member->fullName) + QStringLiteral("  ·  ") + m_member->memberNumber : QString();
}

// This and the other error texts stay empty until a save attempt sets m_submitted, so a fresh form
// shows no complaints. After that each one goes away as its field is put right.
QString ContributionFormViewModel::memberError() const
{
    return m_submitted && m_giverKind == GiverKind::Member && !m_member ? QStringLiteral("Choose the member who gave") : QString();
}

void ContributionFormViewModel::setVisitorName(const QString& name)
{
    if (name == m_visitorName)
        return;
    m_visitorName = name;
    bump();
}

// The giver kind is not tested here, unlike in memberError(), so the text only has meaning where
// the visitor field is shown. fieldsValid() tests the kind itself.
QString ContributionFormViewModel::visitorError() const
{
    return m_submitted && m_visitorName.trimmed().isEmpty() ? QStringLiteral("Enter the visitor's name") : QString();
}

// Runs on linesChanged() and on changed(), so a field edited in a line and error texts switched on
// by a save both reach the rows without a further call.
void ContributionFormViewModel::showLines()
{
    QList<QVariantMap> out;
    for (const LineDraft& l : m_lines) {
        out.append(QVariantMap{
            {QStringLiteral("key"), l.key},
            {QStringLiteral("fund"), l.fund ? QVariant(l.fund->id) : QVariant()},
            {QStringLiteral("amountText"), l.amountText},
            {QStringLiteral("fundError"), m_submitted && !l.fund ? QStringLiteral("Choose a fund") : QString()},
            {QStringLiteral("amountError"), m_submitted && !(l.value() > 0) ? QStringLiteral("Enter an amount") : QString()},
        });
    }
    m_lineRows->setRows(out);
}

// An unknown key and a line without a fund both give an invalid QVariant, so the result can't tell
// them apart.
QVariant ContributionFormViewModel::lineFund(int key) const
{
    for (const LineDraft& l : m_lines) {
        if (l.key == key)
            return l.fund ? QVariant(l.fund->id) : QVariant();
    }
    return {};
}

QString ContributionFormViewModel::lineFundError(int key) const
{
    for (const LineDraft& l : m_lines) {
        if (l.key == key)
            return m_submitted && !l.fund ? QStringLiteral("Choose a fund") : QString();
    }
    return {};
}

// The form !(value > 0) also catches NaN, which value <= 0 would let through. linesComplete() uses
// the same comparison, so an amount marked here is one that blocks saving.
QString ContributionFormViewModel::lineAmountError(int key) const
{
    for (const LineDraft& l : m_lines) {
        if (l.key == key)
            return m_submitted && !(l.value() > 0) ? QStringLiteral("Enter an amount") : QString();
    }
    return {};
}

void ContributionFormViewModel::bump()
{
    // Raised before the signal, so a listener that reads the revision while handling changed()
    // gets the new number.
    ++m_revision;
    Q_EMIT changed();
}

QVariantList ContributionFormViewModel::fundItems() const
{
    QVariantList out;
    if (const Lookups* codes = lookups()) {
        for (const LookupItem& fund : codes->funds)
            out.append(choiceItem(Fmt::title(fund.name), fund.id));
    }
    return out;
}

QVariantList ContributionFormViewModel::methodItems() const
{
    QVariantList out;
    if (const Lookups* codes = lookups()) {
        for (const PaymentMethodItem& method : codes->paymentMethods)
            out.append(choiceItem(Fmt::title(method.name), method.id));
    }
    return out;
}

QVariant ContributionFormViewModel::methodKey() const
{
    return m_method ? QVariant(m_method->id) : QVariant();
}

// Both referenceError() and fieldsValid() go by this, so a reference is demanded only for a method
// that requires one.
bool ContributionFormViewModel::showReference() const
{
    return m_method && m_method->requiresReference;
}

QString ContributionFormViewModel::referenceLabel() const
{
    return m_method && m_method->isMobileMoney ? QStringLiteral("M-Pesa code *") : QStringLiteral("Reference number *");
}

QString ContributionFormViewModel::referenceHint() const
{
    return m_method && m_method->isMobileMoney ? QStringLiteral("e.g. SJK2AB3CD4") : QString();
}

void ContributionFormViewModel::setReferenceText(const QString& text)
{
    if (text == m_reference)
        return;
    m_reference = text;
    bump();
}

QString ContributionFormViewModel::referenceError() const
{
    return m_submitted && showReference() && m_reference.trimmed().isEmpty() ? QStringLiteral("This payment method needs a reference")
                                                                             : QString();
}

QDate ContributionFormViewModel::firstDate() const
{
    // With the clock anywhere in 2026 this is 1 January 2024.
    return QDate(lastDate().date().year() - 2, 1, 1);
}

QDateTime ContributionFormViewModel::lastDate() const
{
    return m_context.clock ? m_context.clock->now() : QDateTime();
}

bool ContributionFormViewModel::showCurrency() const
{
    const Lookups* codes = lookups();
    return codes && codes->currencies.size() >= 2;
}

QVariantList ContributionFormViewModel::currencyItems() const
{
    QVariantList out;
    if (const Lookups* codes = lookups()) {
        for (const CurrencyItem& c : codes->currencies)
            out.append(choiceItem(c.code, c.id));
    }
    return out;
}

QVariant ContributionFormViewModel::currencyKey() const
{
    return m_currency ? QVariant(m_currency->id) : QVariant();
}

void ContributionFormViewModel::setPost(bool post)
{
    if (post == m_post)
        return;
    m_post = post;
    bump();
}

// Follows the post switch alone, for new gifts and drafts alike.
QString ContributionFormViewModel::postNote() const
{
    return m_post ? QStringLiteral("Final and counted in giving totals right away.")
                  : QStringLiteral("Saved as a draft you can review and post later.");
}

void ContributionFormViewModel::chooseMethod(const QVariant& id)
{
    const Lookups* codes = lookups();
    if (!codes)
        return;
    // An id that matches no method leaves the current choice alone. The whole item is copied, so
    // its reference and mobile money flags can be read later without the lookups.
    for (const PaymentMethodItem& method : codes->paymentMethods) {
        if (method.id == id.toLongLong()) {
            m_method = method;  // the reference typed so far stays
            bump();
            return;
        }
    }
}

void ContributionFormViewModel::chooseCurrency(const QVariant& id)
{
    const Lookups* codes = lookups();
    if (!codes)
        return;
    for (const CurrencyItem& c : codes->currencies) {
        if (c.id == id.toLongLong()) {
            // Only the currency changes: amounts typed so far keep their figures, so 500 stays 500
            // under the new code.
            m_currency = c;
            bump();
            return;
        }
    }
}

void ContributionFormViewModel::pickDate(const QDateTime& date)
{
    // Only validity is tested; keeping within firstDate() and lastDate() is up to whoever offers
    // the dates.
    if (!date.isValid())
        return;
    m_date = date;
    bump();
}

// The pointer leads into m_lines, and adding or removing a line may invalidate it, so use it at
// once and don't store it.
ContributionFormViewModel::LineDraft* ContributionFormViewModel::line(int key)
{
    for (LineDraft& l : m_lines) {
        if (l.key == key)
            return &l;
    }
    return nullptr;
}

void ContributionFormViewModel::setLineFund(int key, const QVariant& fundId)
{
    LineDraft* l = line(key);
    const Lookups* codes = lookups();
    if (!l || !codes)
        return;
    for (const LookupItem& fund : codes->funds) {
        if (fund.id == fundId.toLongLong()) {
            l->fund = fund;
            bump();
            return;
        }
    }
}

void ContributionFormViewModel::setLineAmount(int key, const QString& text)
{
    LineDraft* l = line(key);
    // Unchanged text returns before bump(), so a field writing back the text it was just given
    // starts no new round of signals.
    if (!l || l->amountText == text)
        return;
    l->amountText = text;
    bump();
}

void ContributionFormViewModel::addLine()
{
    // A line added by hand has no fund preselected, unlike the first line of a new gift, so the
    // user has to choose one before saving.
    m_lines.append(makeLine(std::nullopt, std::nullopt));
    Q_EMIT linesChanged();
    bump();
}

void ContributionFormViewModel::removeLine(int key)
{
    // The last line can't be removed. linesComplete() depends on this, because std::all_of is true
    // for an empty list and a gift without lines would pass.
    if (m_lines.size() <= 1)
        return;
    if (m_lines.removeIf([key](const LineDraft& l) { return l.key == key; }) == 0)
        return;
    Q_EMIT linesChanged();
    bump();
}

void ContributionFormViewModel::setMember(std::optional<MemberSummary> member)
{
    // An empty optional is ignored, so this can't be used to clear the chosen member.
    if (!member)
        return;
    m_member = std::move(member);
    bump();
}

void ContributionFormViewModel::chooseMember()
{
    ErrorReporter::detached(runChooseMember());
}

QCoro::Task<void> ContributionFormViewModel::runChooseMember()
{
    if (!m_context.sheets)
        co_return;
    // The picker gets copies of the sheets and the repository accessor. An empty result leaves the
    // member chosen before in place.
    QCoro::Task<void> run = runGuarded(
        this, [sheets = m_context.sheets, repository = m_context.repository] { return pickMember(sheets, repository); },
        [this](std::optional<MemberSummary> chosen) {
            if (chosen)
                setMember(std::move(chosen));
        },
        [toaster = m_context.toaster](const QString& error) {
            if (toaster)
                toaster->show(error, true);
        });
    co_await std::move(run);
}

// Holds the rule for a missing member, which fieldsValid() doesn't test, so runSave() asks both.
bool ContributionFormViewModel::giverComplete() const
{
    if (m_giverKind == GiverKind::Member)
        return m_member.has_value();
    if (m_giverKind == GiverKind::Visitor)
        return !m_visitorName.trimmed().isEmpty();
    return true;
}

bool ContributionFormViewModel::linesComplete() const
{
    return std::all_of(m_lines.begin(), m_lines.end(), [](const LineDraft& l) { return l.fund.has_value() && l.value() > 0; });
}

bool ContributionFormViewModel::fieldsValid() const
{
    // The fields on screen: the visitor's name only for a visitor, the reference only when asked for.
    if (m_giverKind == GiverKind::Visitor && m_visitorName.trimmed().isEmpty())
        return false;
    if (showReference() && m_reference.trimmed().isEmpty())
        return false;
    return linesComplete();
}

NewContribution ContributionFormViewModel::contribution() const
{
    NewContribution c;
    // Only the giver matching the current kind is sent. A member picked before a switch to Visitor
    // stays in the form but not in the result.
    c.memberId = m_giverKind == GiverKind::Member && m_member ? std::optional<qint64>(m_member->id) : std::nullopt;
    c.contributorName = m_giverKind == GiverKind::Visitor ? std::optional<QString>(m_visitorName.trimmed()) : std::nullopt;
    c.isAnonymous = m_giverKind == GiverKind::Anonymous;
    c.date = m_date;
    // The zeros for a missing method here and a missing fund below are placeholders; runSave()
    // calls this only after its checks have ruled both cases out.
    c.paymentMethodId = m_method ? m_method->id : 0;
    c.currencyId = m_currency ? std::optional<qint64>(m_currency->id) : std::nullopt;
    const QString reference = m_reference.trimmed();
    // Blank text is sent as no reference at all, not as an empty string.
    c.reference = reference.isEmpty() ? std::nullopt : std::optional<QString>(reference);
    for (const LineDraft& l : m_lines)
        c.lines.append(NewContributionLine{.fundId = l.fund ? l.fund->id : 0, .amount = l.value()});
    c.post = m_post;
    return c;
}

void ContributionFormViewModel::save()
{
    ErrorReporter::detached(runSave());
}

QCoro::Task<void> ContributionFormViewModel::runSave()
{
    // m_saving is set before the request is awaited, so a second call during a save ends here. The
    // m_initialised test keeps out a save made before the defaults or the draft are in the fields.
    if (m_saving || !m_context.repository || !m_initialised)
        co_return;
    // Set before the checks and not reset here, so the error texts show after a refused save and
    // then follow the user's corrections.
    m_submitted = true;
    bump();
    const QPointer<Toaster> toaster = m_context.toaster;
    if (!fieldsValid() || !giverComplete() || !linesComplete() || !m_method) {
        Haptics::mediumTap();
        if (toaster)
            toaster->show(QStringLiteral("Please complete the highlighted fields."), true);
        co_return;
    }
    m_saving = true;
    bump();

    // Values, draft and member ids are copied before the request, so changes made in the form
    // while it runs don't alter what is saved, and the work needs no `this`.
    const NewContribution values = contribution();
    const std::optional<ContributionDetail> draft = editing() && existing() ? std::optional<ContributionDetail>(*existing()) : std::nullopt;
    const std::optional<qint64> chosenMember = m_member ? std::optional<qint64>(m_member->id) : std::nullopt;
    const std::optional<qint64> previousMember = m_filledMemberId;
    const bool isNew = !editing();

    // The lists follow a saved gift whether or not the form is still open.
    auto saveGift = [refresh = m_context.refreshAfterWrite, repository = m_context.repository(), values, draft, chosenMember,
                     previousMember]() -> QCoro::Task<ContributionDetail> {
        std::optional<ContributionDetail> saved;
        if (draft)
            saved.emplace(co_await repository->updateContribution(*draft, values));
        else
            saved.emplace(co_await repository->createContribution(values));
        // Reached only when the store call returned without throwing, so a failed save refreshes
        // nothing.
        if (refresh)
            refresh(saved->summary.id, chosenMember, previousMember);
        Haptics::mediumTap();
        co_return std::move(*saved);
    };
    QCoro::Task<void> run = runGuarded(
        this, std::move(saveGift),
        [toaster, navigation = m_context.navigation, isNew, post = values.post](ContributionDetail saved) {
            // The message uses the amount, currency and number that came back from the store, not
            // the form's own total.
            const QString amount = Fmt::money(saved.summary.amount, saved.summary.currency);
            if (toaster)
                toaster->show(saved.summary.number + QStringLiteral(" · ") + amount +
                              (post ? QStringLiteral(" posted") : QStringLiteral(" saved as draft")));
            // A new gift replaces the form with the page of the saved contribution, whose id is
            // known only now; an edit just closes the form.
            if (isNew && navigation.replace)
                navigation.replace(Routes::contribution(saved.summary.id));
            else if (!isNew && navigation.pop)
                navigation.pop();
        },
        [toaster](const QString& error) {
            if (toaster)
                toaster->show(error, true);
        },
        [this] {
            // Cleared in a callback and not after the co_await below, so nothing past that point
            // touches a member.
            m_saving = false;
            bump();
        });
    co_await std::move(run);
}
