/*
 * Turns the campaign sheet's fields into a create or an update on the repository. The constructor
 * fills the fields from the campaign being edited, or starts a new one at the current time, and
 * then watches the code lists. An edited campaign's fund is found by name only once those lists
 * arrive. On submit the base class asks fieldMessages() and, when nothing fails, action() takes a
 * snapshot with request() and hands it to saveCampaign().
 */
#include "ui/features/shared/quick_forms/campaign_form_view_model.h"

#include "core/utils/amount_text.h"
#include "core/utils/fmt.h"
#include "data/repositories/church_repository.h"
#include "ui/features/shared/quick_forms/quick_form_values.h"
#include "ui/features/shared/form_widgets/required_field.h"

namespace {

// The parameters are taken by value because this is a coroutine: action() returns while the save
// may still be suspended, and references to the form's members or to a temporary request would
// dangle by then.
QCoro::Task<void> saveCampaign(std::shared_ptr<ChurchRepository> repository, std::optional<Campaign> campaign, NewCampaign request)
{
    if (campaign)
        co_await repository->updateCampaign(*campaign, request);
    else
        co_await repository->createCampaign(request);
}

}  // namespace

CampaignFormViewModel::CampaignFormViewModel(FormContext context, std::optional<Campaign> campaign, QObject* parent)
    : FormShellViewModel(std::move(context), parent), m_campaign(std::move(campaign))
{
    if (m_campaign) {
        setTexts(QStringLiteral("Edit campaign"), QStringLiteral("Save changes"), QStringLiteral("Campaign updated"));
        m_name = Fmt::title(m_campaign->name);
        m_goal = AmountText::write(m_campaign->goal);
        m_start = m_campaign->startDate;
        m_end = m_campaign->endDate;
    } else {
        setTexts(QStringLiteral("New campaign"), QStringLiteral("Create campaign"), QStringLiteral("Campaign created"));
        m_start = now();
    }
    // Comes last because it can call applyLookups() before it returns. During this constructor
    // that virtual call reaches this class's version, not one from a class derived further.
    watchLookups();
}

void CampaignFormViewModel::setName(const QString& v)
{
    if (m_name == v)
        return;
    m_name = v;
    Q_EMIT fieldsChanged();
}

void CampaignFormViewModel::setGoal(const QString& v)
{
    if (m_goal == v)
        return;
    m_goal = v;
    Q_EMIT fieldsChanged();
}

QVariantList CampaignFormViewModel::fundChoices() const
{
    return lookups() ? choicesOf(lookups()->funds) : QVariantList();
}

void CampaignFormViewModel::applyLookups(const std::optional<Lookups>& loaded)
{
    // Runs on each move of the lists, so the !m_fund test keeps a fund the user has already
    // chosen. If no fund has the campaign's name, m_fund stays empty and fieldMessages() asks for
    // one.
    if (loaded && m_campaign && !m_fund) {
        m_fund = Lookups::named(loaded->funds, m_campaign->fund);
        if (m_fund)
            Q_EMIT fieldsChanged();
    }
}

void CampaignFormViewModel::chooseFund(const QVariant& key)
{
    // Without the lists a key cannot be turned into an item, so the current fund is kept. With
    // them, an unknown or empty key clears the fund.
    if (!lookups())
        return;
    m_fund = itemOf(lookups()->funds, key);
    Q_EMIT fieldsChanged();
}

void CampaignFormViewModel::setStartDate(const QDateTime& date)
{
    if (!date.isValid() || date == m_start)
        return;
    m_start = date;
    Q_EMIT fieldsChanged();
}

void CampaignFormViewModel::setEndDate(const QDateTime& date)
{
    // An empty m_end never equals a date, so the first valid one is always stored.
    if (!date.isValid() || date == m_end)
        return;
    m_end = date;
    Q_EMIT fieldsChanged();
}

// With a start of 10 May 15:00, an end of 10 May 00:00 gives no warning, though it is the earlier
// moment; an end of 9 May does.
QString CampaignFormViewModel::endWarning() const
{
    // By day: the stores keep a campaign's dates as days, and the start holds the time it was opened.
    return m_end && m_end->date() < m_start.date() ? beforeStart : QString();
}

QDateTime CampaignFormViewModel::firstDate() const
{
    return QuickFormValues::defaultFirstDate();
}

QDateTime CampaignFormViewModel::lastDate() const
{
    return QuickFormValues::defaultLastDate(now());
}

QVariantMap CampaignFormViewModel::fieldMessages() const
{
    QVariantMap messages;
    if (const auto message = requiredField(nameMessage)(m_name))
        messages.insert(QStringLiteral("name"), *message);
    if (!m_fund)
        messages.insert(QStringLiteral("fund"), fundMessage);
    // Anything not greater than zero is refused, so values of 0 and -5 both get the message.
    if (!(AmountText::value(m_goal) > 0))
        messages.insert(QStringLiteral("goal"), goalMessage);
    return messages;
}

NewCampaign CampaignFormViewModel::request() const
{
    NewCampaign request;
    request.name = m_name.trimmed();
    request.fund = m_fund.value_or(LookupItem{});
    request.goal = AmountText::value(m_goal);
    request.startDate = m_start;
    request.endDate = m_end;
    // The form has no field for the description, so an edit passes the old one through; otherwise
    // the update request would carry none.
    request.description = m_campaign ? m_campaign->description : std::nullopt;
    return request;
}

QCoro::Task<void> CampaignFormViewModel::action(std::shared_ptr<ChurchRepository> repository)
{
    return saveCampaign(std::move(repository), m_campaign, request());
}
