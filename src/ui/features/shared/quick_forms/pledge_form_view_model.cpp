/*
 * Runs the new-pledge form from choice to save. Campaigns are handed in ready-made, while
 * frequencies come from the base's lookups and may arrive later, so their list is empty until
 * then. Changes reach QML through fieldsChanged, fieldMessages names the required fields that are
 * missing, and action sends a snapshot of the fields to the repository.
 */
#include "ui/features/shared/quick_forms/pledge_form_view_model.h"

#include "core/utils/amount_text.h"
#include "core/utils/fmt.h"
#include "data/repositories/church_repository.h"
#include "ui/features/shared/quick_forms/quick_form_values.h"

namespace {

QCoro::Task<void> createPledge(std::shared_ptr<ChurchRepository> repository, NewPledge request)
{
    co_await repository->createPledge(request);
}

}  // namespace

PledgeFormViewModel::PledgeFormViewModel(FormContext context, QList<Campaign> campaigns, QObject* parent)
    : FormShellViewModel(std::move(context), parent), m_campaigns(std::move(campaigns))
{
    setTexts(QStringLiteral("New pledge"), QStringLiteral("Record pledge"), QStringLiteral("Pledge recorded"));
    watchLookups();
}

QVariantList PledgeFormViewModel::campaignChoices() const
{
    QVariantList out;
    // Each choice carries the campaign's id as its key; chooseCampaign uses that id to find the
    // campaign again, so two campaigns with the same title stay distinct.
    for (const Campaign& c : m_campaigns)
        out.append(QVariantMap{{QStringLiteral("label"), Fmt::title(c.name)}, {QStringLiteral("key"), c.id}});
    return out;
}

void PledgeFormViewModel::chooseCampaign(const QVariant& key)
{
    bool ok = false;
    const qint64 id = key.toLongLong(&ok);
    for (const Campaign& c : m_campaigns) {
        if (ok && c.id == id) {
            // Stores a copy of the whole campaign, since request() needs more than the id.
            m_campaign = c;
            Q_EMIT fieldsChanged();
            return;
        }
    }
}

QString PledgeFormViewModel::giverText() const
{
    return QuickFormValues::memberText(m_giver);
}

void PledgeFormViewModel::pickGiver()
{
    pickMember([this](const MemberSummary& member) { setGiver(member); });
}

void PledgeFormViewModel::setGiver(const MemberSummary& member)
{
    m_giver = member;
    Q_EMIT fieldsChanged();
}

void PledgeFormViewModel::setAmount(const QString& v)
{
    // Skipping an unchanged text avoids a needless signal, and stops a two-way binding from
    // echoing the same value back and forth.
    if (m_amount == v)
        return;
    m_amount = v;
    Q_EMIT fieldsChanged();
}

QVariantList PledgeFormViewModel::frequencyChoices() const
{
    return lookups() ? choicesOf(lookups()->frequencies) : QVariantList();
}

void PledgeFormViewModel::chooseFrequency(const QVariant& key)
{
    if (!lookups())
        return;
    m_frequency = itemOf(lookups()->frequencies, key);
    Q_EMIT fieldsChanged();
}

QDateTime PledgeFormViewModel::lastDate() const
{
    return QuickFormValues::defaultLastDate(now());
}

void PledgeFormViewModel::setEndDate(const QDateTime& date)
{
    if (!date.isValid() || date == m_end)
        return;
    m_end = date;
    Q_EMIT fieldsChanged();
}

QVariantMap PledgeFormViewModel::fieldMessages() const
{
    QVariantMap messages;
    if (!m_campaign)
        messages.insert(QStringLiteral("campaign"), campaignMessage);
    if (!m_giver)
        messages.insert(QStringLiteral("giver"), giverMessage);
    // Frequency and end date have no check here because both may stay none.
    if (!(AmountText::value(m_amount) > 0))
        messages.insert(QStringLiteral("amount"), amountMessage);
    return messages;
}

NewPledge PledgeFormViewModel::request() const
{
    NewPledge request;
    // The value_or fallbacks give empty records when nothing was chosen; fieldMessages is what
    // reports those gaps. Status and notes are left as NewPledge sets them, as this form has no
    // fields for them.
    request.campaign = m_campaign.value_or(Campaign{});
    request.member = m_giver.value_or(MemberSummary{});
    request.amount = AmountText::value(m_amount);
    request.frequency = m_frequency;
    request.endDate = m_end;
    return request;
}

QCoro::Task<void> PledgeFormViewModel::action(std::shared_ptr<ChurchRepository> repository)
{
    // request() runs now, not when the repository gets to it, so the coroutine holds its own copy
    // of the fields.
    return createPledge(std::move(repository), request());
}
