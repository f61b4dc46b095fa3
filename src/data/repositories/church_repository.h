#pragma once
// The one data-access interface of the application. The demo store, the local church
// file and the church server implement it; callers never know which one answers.
// Every failure is an ApiException: 400 for invalid input or a broken rule, 403 for a
// missing right, 404 for a missing record or file. A refused write changes nothing.
#include "data/models/models.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// Member list filters. Any other value is treated as `active`.
namespace MemberFilter {
inline const QString active = QStringLiteral("active");
inline const QString all = QStringLiteral("all");
inline const QString visitors = QStringLiteral("visitors");
}  // namespace MemberFilter

// Contribution list filters. `voided` also takes refunded contributions; any other
// value is treated as `all`.
namespace ContributionStatusFilter {
inline const QString all = QStringLiteral("all");
inline const QString posted = QStringLiteral("posted");
inline const QString draft = QStringLiteral("draft");
inline const QString voided = QStringLiteral("voided");
}  // namespace ContributionStatusFilter

// Document scopes: tied to no member, tied to a member, or both.
namespace DocumentScope {
inline const QString all = QStringLiteral("all");
inline const QString church = QStringLiteral("church");
inline const QString members = QStringLiteral("members");
}  // namespace DocumentScope

// The page sizes the callers ask for.
namespace PageSize {
inline constexpr int members = 30;
inline constexpr int memberPicker = 40;
inline constexpr int memberNumberLookup = 5;
inline constexpr int contributions = 30;
}  // namespace PageSize

// The longest search term a list is searched for; the search boxes stop there too. Every
// store cuts a longer term to it, so a term costs the same bounded work whatever is typed
// or pasted (the index query took about 37 KB a character).
inline constexpr qsizetype kMaxSearchLength = 100;

// A search term as every store reads it: its first kMaxSearchLength characters (a character
// outside the Basic Multilingual Plane is never cut in half).
inline std::optional<QString> boundedSearch(std::optional<QString> search)
{
    if (search && search->size() > kMaxSearchLength) {
        qsizetype length = kMaxSearchLength;
        if (search->at(length - 1).isHighSurrogate())
            --length;
        search->truncate(length);
    }
    return search;
}

// The stores' texts for a missing record or file, all with status 404.
namespace NotFoundText {
inline const QString member = QStringLiteral("Member not found.");
inline const QString contribution = QStringLiteral("Contribution not found.");
inline const QString campaign = QStringLiteral("Campaign not found.");
inline const QString pledge = QStringLiteral("Pledge not found.");
inline const QString group = QStringLiteral("Group not found.");
inline const QString service = QStringLiteral("Service not found.");
inline const QString document = QStringLiteral("Document not found.");
inline const QString sermon = QStringLiteral("Sermon not found.");
inline const QString user = QStringLiteral("User not found.");
inline const QString file = QStringLiteral("The file was not found.");
}  // namespace NotFoundText

namespace RepositoryText {
inline const QString alreadyInGroup = QStringLiteral("This member is already in the group.");
}  // namespace RepositoryText

// Parameters are taken by value: a coroutine's reference parameters would dangle.
// Default arguments bind to the static type; implementations repeat them.
class ChurchRepository {
public:
    virtual ~ChurchRepository() = default;

    // Account and lookups
    virtual QCoro::Task<Lookups> lookups() = 0;
    virtual QCoro::Task<Me> me() = 0;
    virtual QCoro::Task<QList<AppUser>> users() = 0;
    virtual QCoro::Task<QList<AppRole>> roles() = 0;
    // Creates an account when `existing` is none.
    virtual QCoro::Task<void> saveUser(std::optional<AppUser> existing, UserSave save) = 0;

    // Members, ordered by name; `total` counts every member that passes filter and search.
    virtual QCoro::Task<Paged<MemberSummary>> members(QString filter, std::optional<QString> search, int take, int skip = 0) = 0;
    virtual QCoro::Task<MemberDetail> member(qint64 id) = 0;
    virtual QCoro::Task<MemberDetail> createMember(NewMember m) = 0;
    virtual QCoro::Task<MemberDetail> updateMember(MemberDetail existing, NewMember m) = 0;
    // Refused while contributions or pledges refer to the member.
    virtual QCoro::Task<void> deleteMember(MemberSummary m) = 0;

    // Contributions, newest first. Only drafts can be changed, posted or deleted.
    virtual QCoro::Task<Paged<ContributionSummary>> contributions(std::optional<QString> search, int skip, QString status, int take) = 0;
    virtual QCoro::Task<ContributionDetail> contribution(qint64 id) = 0;
    virtual QCoro::Task<ContributionDetail> createContribution(NewContribution c) = 0;
    virtual QCoro::Task<ContributionDetail> updateContribution(ContributionDetail existing, NewContribution c) = 0;
    virtual QCoro::Task<ContributionDetail> postContribution(qint64 id) = 0;
    virtual QCoro::Task<void> deleteContribution(ContributionSummary c) = 0;

    // Campaigns and pledges
    virtual QCoro::Task<QList<Campaign>> campaigns() = 0;
    virtual QCoro::Task<void> createCampaign(NewCampaign c) = 0;
    virtual QCoro::Task<void> updateCampaign(Campaign existing, NewCampaign c) = 0;
    // Refused while the campaign has pledges.
    virtual QCoro::Task<void> deleteCampaign(Campaign c) = 0;
    // Dated today with the status "ACTIVE"; `p.status` is not used.
    virtual QCoro::Task<void> createPledge(NewPledge p) = 0;
    // Changes amount, frequency, end date, notes and status; campaign and member stay.
    virtual QCoro::Task<void> updatePledge(Pledge existing, NewPledge p) = 0;
    virtual QCoro::Task<void> deletePledge(Pledge p) = 0;

    // Groups
    virtual QCoro::Task<QList<ChurchGroup>> groups() = 0;
    virtual QCoro::Task<QList<GroupMember>> groupMembers(qint64 groupId) = 0;
    virtual QCoro::Task<void> createGroup(NewGroup g) = 0;
    virtual QCoro::Task<void> updateGroup(ChurchGroup existing, NewGroup g) = 0;
    virtual QCoro::Task<void> deleteGroup(ChurchGroup g) = 0;
    // With no role the store's default group role applies.
    virtual QCoro::Task<void> addGroupMember(ChurchGroup group, MemberSummary member, std::optional<LookupItem> role) = 0;

    // Services (attendance), newest first
    virtual QCoro::Task<QList<ChurchService>> services(int take = 12) = 0;
    virtual QCoro::Task<void> createService(NewService s) = 0;
    virtual QCoro::Task<void> updateService(ChurchService existing, NewService s) = 0;
    virtual QCoro::Task<void> deleteService(ChurchService s) = 0;

    // Dashboards and exports
    virtual QCoro::Task<MainDashboard> mainDashboard() = 0;
    virtual QCoro::Task<GivingDashboard> givingDashboard() = 0;
    virtual QCoro::Task<MembershipDashboard> membershipDashboard() = 0;
    virtual QCoro::Task<QList<ExportKind>> exportKinds() = 0;
    virtual QCoro::Task<ExportTable> exportTable(QString kind, ExportFilter filter) = 0;

    // Documents, newest first
    virtual QCoro::Task<QList<ChurchDocument>> documents(std::optional<QString> category, std::optional<qint64> memberId, QString scope,
                                                         std::optional<QString> search) = 0;
    virtual QCoro::Task<QByteArray> documentContent(ChurchDocument d) = 0;
    // Adds a document when `existing` is none; without new content a change keeps the file.
    virtual QCoro::Task<void> saveDocument(std::optional<ChurchDocument> existing, NewDocument d) = 0;
    virtual QCoro::Task<void> deleteDocument(ChurchDocument d) = 0;

    // Sermons and devotionals, newest first
    virtual QCoro::Task<QList<Sermon>> sermons(std::optional<QString> search, std::optional<QString> topic, std::optional<QString> type) = 0;
    virtual QCoro::Task<Sermon> sermon(qint64 id) = 0;
    virtual QCoro::Task<void> saveSermon(std::optional<Sermon> existing, NewSermon s) = 0;
    virtual QCoro::Task<void> deleteSermon(Sermon s) = 0;
    // None when the sermon has no cover.
    virtual QCoro::Task<std::optional<QByteArray>> sermonCover(Sermon s) = 0;
};
