#pragma once
// What the dashboard and community screens' view models stand on: the providers they
// watch, the rights, the delete flow, the desktop for links, the clock and the navigation.
// The application fills it (screenContextOf); tests fill it with their own providers.
#include "core/utils/clock.h"
#include "data/models/models.h"
#include "data/providers/async_provider.h"
#include "data/providers/provider.h"
#include "ui/features/shared/crud/record_actions.h"

#include <QList>
#include <QCoro/QCoroTask>
#include <QUrl>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ChurchRepository;
class Desktop;

struct ScreenNavigation {
    std::function<void(QString location)> push;
    std::function<void(QString location)> go;
    std::function<void()> pop;
};

// The quick-form sheets the screens open; each gives true after a save (the sheet has bumped
// the data version), none when dismissed.
struct QuickFormOpeners {
    std::function<QCoro::Task<std::optional<bool>>(std::optional<ChurchGroup> group)> groupSheet;
    std::function<QCoro::Task<std::optional<bool>>(std::optional<ChurchService> service)> attendanceSheet;
    std::function<QCoro::Task<std::optional<bool>>(ChurchGroup group)> addGroupMemberSheet;
};

// Everything outlives the view models made on it.
struct ScreenContext {
    Provider<std::optional<Me>>* me = nullptr;
    Provider<Permissions>* permissions = nullptr;
    RecordRights* rights = nullptr;
    AsyncProvider<MainDashboard>* mainDashboard = nullptr;
    AsyncProvider<MembershipDashboard>* membershipDashboard = nullptr;
    AsyncProvider<QList<ChurchGroup>>* groups = nullptr;
    AsyncProvider<QList<ChurchService>>* services = nullptr;
    std::function<AsyncProvider<QList<GroupMember>>&(qint64 groupId)> groupMembers;
    // Taken at the moment of a write.
    std::function<std::shared_ptr<ChurchRepository>()> repository;
    DeleteFlow deleteFlow;
    QuickFormOpeners sheets;
    Desktop* desktop = nullptr;
    std::shared_ptr<Clock> clock;  // no default: every maker passes the clock it runs on
    ScreenNavigation navigation;

    bool isComplete() const { return me && permissions && rights; }
};


// The link of a stored telephone number, built from its digits only ("tel:+254712…"); none
// when the number holds no digit, so nothing typed or imported can change what the link does.
std::optional<QUrl> phoneLink(const QString& scheme, const std::optional<QString>& phone);
