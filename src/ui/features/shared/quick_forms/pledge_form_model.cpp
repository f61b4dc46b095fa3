/*
 * Collects what a new pledge needs: a campaign from the list given at construction, a giver, an
 * amount, and optionally a frequency and an end date. The setters store a value and emit
 * fieldsChanged, and fieldMessages lists the required fields still missing. On submit, action
 * packs the fields into a NewPledge and passes it to a coroutine that owns it while the repository
 * stores it.
 */
#include "ui/features/shared/quick_forms/pledge_form_model.h"

#include "core/utils/amount_text.h"
#include "core/utils/fmt.h"
#include "data/repositories/church_repository.h"
#include "ui/features/shared/quick_forms/quick_form_values.h"

namespace {

// The request is a by-value parameter, so it lives in the coroutine frame and outlasts the
// caller's temporary.
QCoro::Task<void> createPledge(std::shared_ptr<ChurchRepository> repository, NewPledge request)
{
    co_await repository->createPledge(request);
}

}  // namespace

PledgeFormModel::PledgeFormModel(FormContext context, QList<Campaign> campaigns, QObject* parent)
    : FormShellModel(std::move(context), parent), m_campaigns(std::move(campaigns))
{
    setTexts(QStringLiteral("New pledge"), QStringLiteral("Record pledge"), QStringLiteral("Pledge recorded"));
    watchLookups();
}

QVariantList PledgeFormModel::campaignChoices() const
{
    QVariantList out;
    for (const Campaign& c : m_campaigns)
        out.append(QVariantMap{{QStringLiteral("label"), Fmt::title(c.name)}, {QStringLiteral("key"), c.id}});
    return out;
}

void PledgeFormModel::chooseCampaign(const QVariant& key)
{
    bool ok = false;
    const qint64 id = key.toLongLong(&ok);
    for (const Campaign& c : m_campaigns) {
        // The ok flag matters because a failed conversion yields 0, which could otherwise match a
        // campaign with id 0. A key that matches nothing leaves the earlier choice in place and
        // emits no signal.
        if (ok && c.id == id) {
            m_campaign = c;
            Q_EMIT fieldsChanged();
            return;
        }
    }
}

QString PledgeFormModel::giverText() const
{
    return QuickFormValues::memberText(m_giver);
}

void PledgeFormModel::pickGiver()
{
    pickMember([this](const MemberSummary& member) { setGiver(member); });
}

void PledgeFormModel::setGiver(const MemberSummary& member)
{
    m_giver = member;
    Q_EMIT fieldsChanged();
}

void PledgeFormModel::setAmount(const QString& v)
{
    if (m_amount == v)
        return;
    m_amount = v;
    Q_EMIT fieldsChanged();
}

QVariantList PledgeFormModel::frequencyChoices() const
{
    return lookups() ? choicesOf(lookups()->frequencies) : QVariantList();
}

void PledgeFormModel::chooseFrequency(const QVariant& key)
{
    // Without loaded lookups there is no list to resolve the key against, so the current choice
    // stays untouched.
    if (!lookups())
        return;
    m_frequency = itemOf(lookups()->frequencies, key);
    Q_EMIT fieldsChanged();
}

QDateTime PledgeFormModel::lastDate() const
{
    return QuickFormValues::defaultLastDate(now());
}

void PledgeFormModel::setEndDate(const QDateTime& date)
{
    // A picker that returns no valid date leaves the current end as it is, and choosing the same
    // moment again emits nothing.
    if (!date.isValid() || date == m_end)
        return;
    m_end = date;
    Q_EMIT fieldsChanged();
}

QVariantMap PledgeFormModel::fieldMessages() const
{
    QVariantMap messages;
    if (!m_campaign)
        messages.insert(QStringLiteral("campaign"), campaignMessage);
    if (!m_giver)
        messages.insert(QStringLiteral("giver"), giverMessage);
    // Uses the same parse as request(), so the amount checked is the amount sent.
    if (!(AmountText::value(m_amount) > 0))
        messages.insert(QStringLiteral("amount"), amountMessage);
    return messages;
}

NewPledge PledgeFormModel::request() const
{
    NewPledge request;
    request.campaign = m_campaign.value_or(Campaign{});
    request.member = m_giver.value_or(MemberSummary{});
    request.amount = AmountText::value(m_amount);
    request.frequency = m_frequency;
    request.endDate = m_end;
    return request;
}

QCoro::Task<void> PledgeFormModel::action(std::shared_ptr<ChurchRepository> repository)
{
    return createPledge(std::move(repository), request());
}
