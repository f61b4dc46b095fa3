/*
 * Edits an existing pledge. The constructor copies its amount, notes and end date into editable
 * fields, while frequency and status wait for applyLookups, which matches the pledge's names to
 * items of the loaded lists. The setters emit fieldsChanged, fieldMessages checks the amount, and
 * action sends the original pledge together with a request built from the fields.
 */
#include "ui/features/shared/quick_forms/pledge_edit_form_view_model.h"

#include "core/utils/amount_text.h"
#include "core/utils/fmt.h"
#include "data/repositories/church_repository.h"
#include "ui/features/shared/quick_forms/quick_form_values.h"

namespace {

// Owns copies of the pledge and the request for as long as the repository works, and never touches
// the form.
QCoro::Task<void> updatePledge(std::shared_ptr<ChurchRepository> repository, Pledge pledge, NewPledge request)
{
    co_await repository->updatePledge(pledge, request);
}

}  // namespace

PledgeEditFormViewModel::PledgeEditFormViewModel(FormContext context, Pledge pledge, QObject* parent)
    : FormShellViewModel(std::move(context), parent), m_pledge(std::move(pledge))
{
    setTexts(QStringLiteral("Edit pledge ") + m_pledge.number, QStringLiteral("Save changes"), QStringLiteral("Pledge updated"));
    m_amount = AmountText::write(m_pledge.pledged);
    m_notes = m_pledge.notes.value_or(QString());
    m_end = m_pledge.endDate;
    // This belongs in the derived constructor: a virtual call to applyLookups made while the base
    // is still being constructed would not reach this class's override.
    watchLookups();
}

QString PledgeEditFormViewModel::campaignName() const
{
    return Fmt::title(m_pledge.campaign);
}

void PledgeEditFormViewModel::setAmount(const QString& v)
{
    if (m_amount == v)
        return;
    m_amount = v;
    Q_EMIT fieldsChanged();
}

void PledgeEditFormViewModel::setNotes(const QString& v)
{
    if (m_notes == v)
        return;
    m_notes = v;
    Q_EMIT fieldsChanged();
}

QVariantList PledgeEditFormViewModel::frequencyChoices() const
{
    return lookups() ? choicesOf(lookups()->frequencies) : QVariantList();
}

QVariantList PledgeEditFormViewModel::statusChoices() const
{
    return lookups() ? choicesOf(lookups()->pledgeStatuses) : QVariantList();
}

void PledgeEditFormViewModel::applyLookups(const std::optional<Lookups>& loaded)
{
    if (!loaded)
        return;
    bool found = false;
    // Fills the choice only while it is none, so lists that load again don't overwrite what the
    // user picked. If the pledge's name finds no item, the choice stays none and the next load
    // tries again.
    if (!m_frequency && (m_frequency = Lookups::named(loaded->frequencies, m_pledge.frequency)))
        found = true;
    if (!m_status && (m_status = Lookups::named(loaded->pledgeStatuses, m_pledge.status)))
        found = true;
    if (found)
        Q_EMIT fieldsChanged();
}

void PledgeEditFormViewModel::chooseFrequency(const QVariant& key)
{
    if (!lookups())
        return;
    m_frequency = itemOf(lookups()->frequencies, key);
    Q_EMIT fieldsChanged();
}

void PledgeEditFormViewModel::chooseStatus(const QVariant& key)
{
    if (!lookups())
        return;
    m_status = itemOf(lookups()->pledgeStatuses, key);
    Q_EMIT fieldsChanged();
}

QDateTime PledgeEditFormViewModel::firstDate() const
{
    return QuickFormValues::defaultFirstDate();
}

QDateTime PledgeEditFormViewModel::lastDate() const
{
    return QuickFormValues::defaultLastDate(now());
}

void PledgeEditFormViewModel::setEndDate(const QDateTime& date)
{
    // An invalid date is ignored, so the end can be replaced here but not cleared. While m_end is
    // none the comparison is false, and a first valid date gets through.
    if (!date.isValid() || date == m_end)
        return;
    m_end = date;
    Q_EMIT fieldsChanged();
}

QVariantMap PledgeEditFormViewModel::fieldMessages() const
{
    QVariantMap messages;
    // Zero and negative amounts both get the message; an amount of 0.5 passes.
    if (!(AmountText::value(m_amount) > 0))
        messages.insert(QStringLiteral("amount"), amountMessage);
    return messages;
}

NewPledge PledgeEditFormViewModel::request() const
{
    NewPledge request;
    request.status = m_status;
    // The stores keep the pledge's campaign and giver whatever these say: a named
    // placeholder campaign and an empty member.
    request.campaign = Campaign{.id = 0,
                                .description = std::nullopt,
                                .name = m_pledge.campaign,
                                .fund = std::nullopt,
                                .goal = 0,
                                .pledged = 0,
                                .received = 0,
                                .percent = 0,
                                .pledgers = 0,
                                .startDate = now(),
                                .endDate = std::nullopt};
    request.member = MemberSummary{};
    request.amount = AmountText::value(m_amount);
    request.frequency = m_frequency;
    request.endDate = m_end;
    const QString notes = m_notes.trimmed();
    // Notes left empty or holding only spaces are sent as none; "  by May " is sent as "by May".
    request.notes = notes.isEmpty() ? std::nullopt : std::optional<QString>(notes);
    return request;
}

QCoro::Task<void> PledgeEditFormViewModel::action(std::shared_ptr<ChurchRepository> repository)
{
    // The request is built before the coroutine starts, so later edits to the fields don't change
    // a save already under way.
    return updatePledge(std::move(repository), m_pledge, request());
}
