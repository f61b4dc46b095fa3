#pragma once
// What the giving screens' view models stand on, and the object that carries it to the
// pages. The application fills it; tests fill it from a test scope, and may give another
// signed-in user to check the rights.
#include "core/utils/clock.h"
#include "core/utils/debouncer.h"
#include "data/models/models.h"
#include "data/providers/async_provider.h"
#include "data/providers/paged_controller.h"
#include "data/providers/provider.h"
#include "ui/features/shared/crud/record_actions.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ChurchRepository;
class Sheets;
class Toaster;

// Where the screens send the user; the router is looked up only when they do.
struct GivingNavigation {
    std::function<void(QString location)> push;
    std::function<void(QString location)> replace;
    std::function<void()> pop;
};

// The giving providers, the user, writes, sheets and navigation; everything outlives the view models made on it.
struct GivingContext {
    Provider<std::optional<Me>>* me = nullptr;
    AsyncProvider<Lookups>* lookups = nullptr;
    AsyncProvider<QList<Campaign>>* campaigns = nullptr;
    AsyncProvider<GivingDashboard>* dashboard = nullptr;
    ContributionsController* contributions = nullptr;
    std::function<AsyncProvider<ContributionDetail>&(qint64 id)> contributionDetail;
    std::function<AsyncProvider<MemberDetail>&(qint64 id)> memberDetail;
    // Taken at the moment of a write.
    std::function<std::shared_ptr<ChurchRepository>()> repository;
    // After a gift was saved or posted: its detail, the giving list, both dashboards and the
    // profile of its member (and of the member it had before, when that was another one) read
    // again. It stands on the run, not on a page, so it also works after the page has closed.
    std::function<void(qint64 contributionId, std::optional<qint64> memberId, std::optional<qint64> previousMemberId)> refreshAfterWrite;
    DeleteFlow deleteFlow;
    // The campaign sheet (a new one, or that campaign's edit) and the pledge sheet over the
    // campaigns; each gives true after a save, none when dismissed.
    std::function<QCoro::Task<std::optional<bool>>(std::optional<Campaign> campaign)> campaignSheet;
    std::function<QCoro::Task<std::optional<bool>>(QList<Campaign> campaigns)> pledgeSheet;
    QPointer<Sheets> sheets;
    QPointer<Toaster> toaster;
    GivingNavigation navigation;
    std::shared_ptr<Clock> clock;
    DebouncerFactory debouncers = timerDebouncers();

    // The signed-in user's rights, all false when nobody is signed in.
    Permissions permissions() const;
    bool canDo(const QString& entity, const QString& action) const;
    // The church's reporting currency, "KES" when nobody is signed in.
    QString baseCurrency() const;

    bool isComplete() const
    {
        return me && lookups && campaigns && dashboard && contributions && contributionDetail && memberDetail && repository && clock;
    }
};

// The giving pages' `context` (the giving screen, its tabs, the gift form and a gift's
// detail share one), made by the application.
class GivingContextHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application for the giving pages")
public:
    explicit GivingContextHolder(GivingContext context, QObject* parent = nullptr) : QObject(parent), m_context(std::move(context)) {}
    const GivingContext& context() const { return m_context; }

private:
    GivingContext m_context;
};
