/*
 * Each group, member and service call passes its feature's name to notAvailableYet first, and the
 * co_return after it only supplies the result its task type asks for. No argument is used, so ids
 * and records are neither looked up nor checked here.
 */
#include "data/repositories/local_church_repository.h"

// Groups, group members and services of the church file; replaced wholesale by their own code.

QCoro::Task<QList<ChurchGroup>> LocalChurchRepository::groups()
{
    notAvailableYet(QStringLiteral("Groups"));
    co_return {};
}

QCoro::Task<QList<GroupMember>> LocalChurchRepository::groupMembers(qint64 groupId)
{
    // Calls about the members of a group go under "Groups" too, so they name the same feature as
    // the group list.
    notAvailableYet(QStringLiteral("Groups"));
    co_return {};
}

QCoro::Task<void> LocalChurchRepository::createGroup(NewGroup g)
{
    notAvailableYet(QStringLiteral("Groups"));
    co_return;
}

QCoro::Task<void> LocalChurchRepository::updateGroup(ChurchGroup existing, NewGroup g)
{
    notAvailableYet(QStringLiteral("Groups"));
    co_return;
}

QCoro::Task<void> LocalChurchRepository::deleteGroup(ChurchGroup g)
{
    notAvailableYet(QStringLiteral("Groups"));
    co_return;
}

QCoro::Task<void> LocalChurchRepository::addGroupMember(ChurchGroup group, MemberSummary member, std::optional<LookupItem> role)
{
    notAvailableYet(QStringLiteral("Groups"));
    co_return;
}

QCoro::Task<QList<ChurchService>> LocalChurchRepository::services(int take)
{
    notAvailableYet(QStringLiteral("Services"));
    // The list is empty whatever take says, as no limit is applied here.
    co_return {};
}

QCoro::Task<void> LocalChurchRepository::createService(NewService s)
{
    notAvailableYet(QStringLiteral("Services"));
    co_return;
}

QCoro::Task<void> LocalChurchRepository::updateService(ChurchService existing, NewService s)
{
    notAvailableYet(QStringLiteral("Services"));
    co_return;
}

QCoro::Task<void> LocalChurchRepository::deleteService(ChurchService s)
{
    notAvailableYet(QStringLiteral("Services"));
    co_return;
}
