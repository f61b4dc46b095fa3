// Groups, their members and services over the server's REST API.
#include "data/repositories/api/api_church_repository.h"

#include "data/repositories/api/api_request_values.h"

using namespace api_values;

namespace {

Json groupBody(const NewGroup& g)
{
    Json o = Json::object();
    o["name"] = text(g.name);
    o["groupTypeId"] = g.groupType.id;
    o["description"] = json::orNull(g.description);
    o["leaderId"] = idOrNull(g.leader);
    o["meetingDay"] = json::orNull(g.meetingDay);
    o["meetingTime"] = json::orNull(g.meetingTime);
    o["meetingLocation"] = json::orNull(g.meetingLocation);
    return o;
}

// Theme and preacher are the texts as typed; a text never set goes as null.
Json textOrNull(const QString& s) { return s.isNull() ? Json(nullptr) : text(s); }

Json serviceBody(const NewService& s)
{
    Json o = Json::object();
    o["serviceTypeId"] = s.serviceType.id;
    o["date"] = date(s.date);
    o["theme"] = textOrNull(s.theme);
    o["preacher"] = textOrNull(s.preacher);
    o["men"] = s.men;
    o["women"] = s.women;
    o["youth"] = s.youth;
    o["children"] = s.children;
    o["visitors"] = s.visitors;
    o["newConverts"] = s.newConverts;
    return o;
}

}  // namespace

// Groups

QCoro::Task<QList<ChurchGroup>> ApiChurchRepository::groups()
{
    co_return list(co_await get(m_client, QStringLiteral("community/groups")), &ChurchGroup::fromJson);
}

QCoro::Task<QList<GroupMember>> ApiChurchRepository::groupMembers(qint64 groupId)
{
    co_return list(co_await get(m_client, QStringLiteral("community/groups/") + pathSegment(groupId) + QStringLiteral("/members")),
                   &GroupMember::fromJson);
}

QCoro::Task<void> ApiChurchRepository::createGroup(NewGroup g)
{
    co_await post(m_client, QStringLiteral("community/groups"), jsonBody(groupBody(g)));
}

QCoro::Task<void> ApiChurchRepository::updateGroup(ChurchGroup existing, NewGroup g)
{
    Json body = groupBody(g);
    // The body's leaderId alone would clear a leader the form kept; this tells the server
    // to leave the leader as it is.
    if (g.keepLeader)
        body["keepLeader"] = true;
    co_await put(m_client, QStringLiteral("community/groups/") + pathSegment(existing.id), std::move(body));
}

QCoro::Task<void> ApiChurchRepository::deleteGroup(ChurchGroup g)
{
    co_await remove(m_client, QStringLiteral("community/groups/") + pathSegment(g.id));
}

QCoro::Task<void> ApiChurchRepository::addGroupMember(ChurchGroup group, MemberSummary member, std::optional<LookupItem> role)
{
    Json body = Json::object();
    body["memberId"] = member.id;
    body["roleId"] = idOrNull(role);
    co_await post(m_client, QStringLiteral("community/groups/") + pathSegment(group.id) + QStringLiteral("/members"), jsonBody(std::move(body)));
}

// Services

QCoro::Task<QList<ChurchService>> ApiChurchRepository::services(int take)
{
    // The server is always asked for the latest 12; a caller that wants fewer still gets
    // at most what it asked for.
    HttpQuery query{{QStringLiteral("take"), QStringLiteral("12")}};
    QList<ChurchService> latest = list(co_await get(m_client, QStringLiteral("community/services"), std::move(query)), &ChurchService::fromJson);
    if (take >= 0 && latest.size() > take)
        latest.resize(take);
    co_return latest;
}

QCoro::Task<void> ApiChurchRepository::createService(NewService s)
{
    co_await post(m_client, QStringLiteral("community/services"), jsonBody(serviceBody(s)));
}

QCoro::Task<void> ApiChurchRepository::updateService(ChurchService existing, NewService s)
{
    co_await put(m_client, QStringLiteral("community/services/") + pathSegment(existing.id), serviceBody(s));
}

QCoro::Task<void> ApiChurchRepository::deleteService(ChurchService s)
{
    co_await remove(m_client, QStringLiteral("community/services/") + pathSegment(s.id));
}
