/*
 * Each call on the member register hands "Members" to notAvailableYet and then ends with a default
 * result; filters, paging and member data are not read.
 */
#include "data/repositories/local_church_repository.h"

// Members of the church file; replaced wholesale by the member register's own code.

QCoro::Task<Paged<MemberSummary>> LocalChurchRepository::members(QString filter, std::optional<QString> search, int take, int skip)
{
    notAvailableYet(QStringLiteral("Members"));
    co_return {};
}

QCoro::Task<MemberDetail> LocalChurchRepository::member(qint64 id)
{
    notAvailableYet(QStringLiteral("Members"));
    co_return {};
}

QCoro::Task<MemberDetail> LocalChurchRepository::createMember(NewMember m)
{
    notAvailableYet(QStringLiteral("Members"));
    co_return {};
}

QCoro::Task<MemberDetail> LocalChurchRepository::updateMember(MemberDetail existing, NewMember m)
{
    notAvailableYet(QStringLiteral("Members"));
    co_return {};
}

QCoro::Task<void> LocalChurchRepository::deleteMember(MemberSummary m)
{
    notAvailableYet(QStringLiteral("Members"));
    co_return;
}

QCoro::Task<qint64> LocalChurchRepository::insertMember(NewMember m)
{
    notAvailableYet(QStringLiteral("Members"));
    // This one yields a bare id where createMember() yields the whole detail, and the 0 stands for
    // no inserted row.
    co_return 0;
}
