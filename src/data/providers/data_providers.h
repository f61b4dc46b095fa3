#pragma once
// The data providers the screens watch, each reading through the repository provider with
// one repository operation. After a write a screen invalidates the ones it changed, or bumps
// DataVersion (which rebuilds the repository, so every watched one reads again).
#include "data/models/models.h"
#include "data/providers/async_provider.h"
#include "data/providers/paged_controller.h"
#include "data/providers/repository_provider.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The export screen's preview: one register with the filter that applies to it.
struct ExportKey {
    std::optional<QDateTime> from;
    QString kind;
    std::optional<QString> status;
    std::optional<QDateTime> to;

    bool operator==(const ExportKey&) const = default;
};

class DataProviders {
public:
    explicit DataProviders(RepositoryProvider& repository);
    DataProviders(const DataProviders&) = delete;
    DataProviders& operator=(const DataProviders&) = delete;

    // A session ended or began: the lists go back to no search and their first filter, and
    // what nobody watches any more (the lists' rows, the lookups, the export tables) goes,
    // so nothing of one session shows in the next. Fetches nothing.
    void startAfresh();

    // Kept for the run: read again only when the repository changes (or when invalidated).
    AsyncProvider<Lookups> lookupsProvider;
    // Dropped on the turn after the last screen stops watching; read afresh when watched again.
    AsyncProvider<MainDashboard> mainDashboardProvider;
    AsyncProvider<GivingDashboard> givingDashboardProvider;
    AsyncProvider<MembershipDashboard> membershipDashboardProvider;
    AsyncProvider<QList<ChurchGroup>> groupsProvider;
    AsyncProvider<QList<ChurchService>> servicesProvider;
    AsyncProvider<QList<Campaign>> campaignsProvider;
    // The church's accounts and roles, for the users screen and its sheet.
    AsyncProvider<QList<AppUser>> usersProvider;
    AsyncProvider<QList<AppRole>> rolesProvider;
    // One entry per id, each dropped when unwatched.
    Family<qint64, MemberDetail> memberDetailProvider;
    Family<qint64, ContributionDetail> contributionDetailProvider;
    Family<qint64, QList<GroupMember>> groupMembersProvider;
    // The registers the user may export; dropped when unwatched.
    AsyncProvider<QList<ExportKind>> exportKindsProvider;
    // One table per key, dropped when unwatched. Not kept for a later visit: the member and
    // gift forms refresh only their own lists and bump no data version, so a kept table
    // would miss what they saved.
    Family<ExportKey, ExportTable> exportProvider;
    // The paged lists, kept for the run with their search and filter.
    MembersController membersControllerProvider;
    ContributionsController contributionsControllerProvider;
};
