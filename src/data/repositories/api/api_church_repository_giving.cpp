// Members, contributions, campaigns and pledges over the server's REST API.
#include "data/repositories/api/api_church_repository.h"

#include "data/repositories/api/api_request_values.h"

using namespace api_values;

namespace {

// Used for both creating and changing a campaign. All six keys are written each time; an unset end
// date or description goes as an explicit null instead of a missing key.
Json campaignBody(const NewCampaign& c)
{
    Json o = Json::object();
    o["name"] = text(c.name);
    o["fundId"] = c.fund.id;
    o["goalAmount"] = c.goal;
    o["startDate"] = date(c.startDate);
    o["endDate"] = dateOrNull(c.endDate);
    o["description"] = json::orNull(c.description);
    return o;
}

// The keys a new pledge and a changed one share, in the order both send them.
Json pledgeBody(const NewPledge& p, const std::optional<QDate>& pledgeDate)
{
    Json o = Json::object();
    o["campaignId"] = p.campaign.id;
    o["memberId"] = p.member.id;
    o["amount"] = p.amount;
    o["frequencyId"] = idOrNull(p.frequency);
    // createPledge passes a date and updatePledge passes none, so a change omits this key entirely
    // instead of sending null, unlike the optional values around it.
    if (pledgeDate)
        o["pledgeDate"] = text(dateOnly(*pledgeDate));
    o["endDate"] = dateOrNull(p.endDate);
    o["notes"] = json::orNull(p.notes);
    return o;
}

}  // namespace

// Members

QCoro::Task<Paged<MemberSummary>> ApiChurchRepository::members(QString filter, std::optional<QString> search, int take, int skip)
{
    // Cut before the query is built, so the server never receives more than 100 characters: a term
    // of 130 becomes 100, or 99 if the hundredth is the first half of a surrogate pair.
    search = boundedSearch(std::move(search));
    HttpQuery query;
    if (search)
        query.append({QStringLiteral("search"), *search});
    query.append({QStringLiteral("filter"), filter});
    // Paging is by offset: with a take of 30, a skip of 30 asks for the second page.
    query.append({QStringLiteral("skip"), QString::number(skip)});
    query.append({QStringLiteral("take"), QString::number(take)});
    // The request carries take unchanged, but the page size given to the parser is never negative:
    // a take of -5 is passed there as 0.
    co_return Paged<MemberSummary>::fromJson(obj(co_await get(m_client, QStringLiteral("members"), std::move(query))), &MemberSummary::fromJson,
                                             std::max(take, 0));
}

QCoro::Task<MemberDetail> ApiChurchRepository::member(qint64 id)
{
    co_return MemberDetail::fromJson(obj(co_await get(m_client, QStringLiteral("members/") + pathSegment(id))));
}

QCoro::Task<MemberDetail> ApiChurchRepository::createMember(NewMember m)
{
    // The returned detail is read from the server's answer, not from the values sent, so it can
    // include what the server filled in.
    co_return MemberDetail::fromJson(obj(co_await post(m_client, QStringLiteral("members"), jsonBody(m.toJson()))));
}

// Only the id is taken from the existing record; the new content comes entirely from m.
QCoro::Task<MemberDetail> ApiChurchRepository::updateMember(MemberDetail existing, NewMember m)
{
    co_return MemberDetail::fromJson(obj(co_await put(m_client, QStringLiteral("members/") + pathSegment(existing.summary.id), m.toJson())));
}

QCoro::Task<void> ApiChurchRepository::deleteMember(MemberSummary m)
{
    co_await remove(m_client, QStringLiteral("members/") + pathSegment(m.id));
}

// Contributions

QCoro::Task<Paged<ContributionSummary>> ApiChurchRepository::contributions(std::optional<QString> search, int skip, QString status, int take)
{
    // The server pages by 30 whatever the caller asks for.
    Q_UNUSED(take);
    search = boundedSearch(std::move(search));
    HttpQuery query;
    if (search)
        query.append({QStringLiteral("search"), *search});
    query.append({QStringLiteral("status"), status});
    query.append({QStringLiteral("skip"), QString::number(skip)});
    // The same constant goes to the server and to the parser, so both work with one page size.
    // Callers should move skip in steps of 30 (0, 30, 60), whatever take they pass.
    query.append({QStringLiteral("take"), QString::number(PageSize::contributions)});
    co_return Paged<ContributionSummary>::fromJson(obj(co_await get(m_client, QStringLiteral("giving/contributions"), std::move(query))),
                                                   &ContributionSummary::fromJson, PageSize::contributions);
}

QCoro::Task<ContributionDetail> ApiChurchRepository::contribution(qint64 id)
{
    co_return ContributionDetail::fromJson(obj(co_await get(m_client, QStringLiteral("giving/contributions/") + pathSegment(id))));
}

QCoro::Task<ContributionDetail> ApiChurchRepository::createContribution(NewContribution c)
{
    co_return ContributionDetail::fromJson(obj(co_await post(m_client, QStringLiteral("giving/contributions"), jsonBody(c.toJson()))));
}

QCoro::Task<ContributionDetail> ApiChurchRepository::updateContribution(ContributionDetail existing, NewContribution c)
{
    co_return ContributionDetail::fromJson(
        obj(co_await put(m_client, QStringLiteral("giving/contributions/") + pathSegment(existing.summary.id), c.toJson())));
}

// Posting here means the change of a draft into a posted contribution. It is a POST without a body
// to the record's "/post" path; whether the record is still a draft is not checked here.
QCoro::Task<ContributionDetail> ApiChurchRepository::postContribution(qint64 id)
{
    co_return ContributionDetail::fromJson(
        obj(co_await post(m_client, QStringLiteral("giving/contributions/") + pathSegment(id) + QStringLiteral("/post"))));
}

QCoro::Task<void> ApiChurchRepository::deleteContribution(ContributionSummary c)
{
    co_await remove(m_client, QStringLiteral("giving/contributions/") + pathSegment(c.id));
}

// Campaigns and pledges

QCoro::Task<QList<Campaign>> ApiChurchRepository::campaigns()
{
    // Uses list, not itemsList, so only a bare array is read; an object with "items" would give no
    // campaigns.
    co_return list(co_await get(m_client, QStringLiteral("giving/campaigns")), &Campaign::fromJson);
}

QCoro::Task<void> ApiChurchRepository::createCampaign(NewCampaign c)
{
    co_await post(m_client, QStringLiteral("giving/campaigns"), jsonBody(campaignBody(c)));
}

QCoro::Task<void> ApiChurchRepository::updateCampaign(Campaign existing, NewCampaign c)
{
    // The Json is passed bare because put wraps it itself, whereas post expects the caller to have
    // called jsonBody.
    co_await put(m_client, QStringLiteral("giving/campaigns/") + pathSegment(existing.id), campaignBody(c));
}

// The rule against deleting a campaign that has pledges is not tested here; a refusal by the
// server reaches the caller as the ApiException thrown in send.
QCoro::Task<void> ApiChurchRepository::deleteCampaign(Campaign c)
{
    co_await remove(m_client, QStringLiteral("giving/campaigns/") + pathSegment(c.id));
}

QCoro::Task<void> ApiChurchRepository::createPledge(NewPledge p)
{
    // The pledge is dated from the injected clock, so a substituted clock controls the date sent.
    // A status set in p is not sent.
    co_await post(m_client, QStringLiteral("giving/pledges"), jsonBody(pledgeBody(p, m_clock->today())));
}

QCoro::Task<void> ApiChurchRepository::updatePledge(Pledge existing, NewPledge p)
{
    // The pledge date is left out and the status is added after the shared keys, as null if unset.
    // Campaign and member ids are still sent, although a change is not meant to alter them.
    Json body = pledgeBody(p, std::nullopt);
    body["statusId"] = idOrNull(p.status);
    co_await put(m_client, QStringLiteral("giving/pledges/") + pathSegment(existing.id), std::move(body));
}

QCoro::Task<void> ApiChurchRepository::deletePledge(Pledge p)
{
    co_await remove(m_client, QStringLiteral("giving/pledges/") + pathSegment(p.id));
}
