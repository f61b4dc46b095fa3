/*
 * Serves QML with view models for the quick forms, each opened on fixed sample records. `attach`
 * puts one kit in the engine's root context as `quickFormKit`; QML then calls `form` with a kind
 * and gets back a new view model. The forms made by one kit are handed the same repository,
 * lookups, data version, toaster and clock, so they work on shared state rather than on a fresh
 * church each. `dataVersion` reads the same counter the forms are given.
 */
#include "quick_form_kit.h"
#include "kit_clock.h"

#include "ui/widgets/toaster.h"
#include "data/providers/async_provider.h"
#include "data/providers/data_version.h"
#include "data/repositories/demo/demo_church_repository.h"
#include "ui/features/shared/quick_forms/attendance_form_view_model.h"
#include "ui/features/shared/quick_forms/campaign_form_view_model.h"
#include "ui/features/shared/quick_forms/group_form_view_model.h"
#include "ui/features/shared/quick_forms/group_member_form_view_model.h"
#include "ui/features/shared/quick_forms/pledge_edit_form_view_model.h"
#include "ui/features/shared/quick_forms/pledge_form_view_model.h"

#include <QQmlContext>
#include <QQmlEngine>

#include <chrono>

namespace {

// The shared pointer is taken by value so the coroutine's frame keeps the repository alive while
// the answer is awaited. An empty first page gives `nullopt`, as if nobody had been picked.
QCoro::Task<std::optional<MemberSummary>> firstMember(std::shared_ptr<ChurchRepository> repository)
{
    const Paged<MemberSummary> page = co_await repository->members(QStringLiteral("all"), std::nullopt, 1);
    if (page.items.isEmpty())
        co_return std::nullopt;
    co_return page.items.first();
}

// Local time on the full hour: `at(2026, 3, 8, 9)` is 8 March 2026, 09:00, and without the hour it
// is midnight.
QDateTime at(int y, int m, int d, int h = 0) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

// Returns a fresh value on each call, so a caller may change its copy, as the pledge form's second
// campaign does. The goal is not a whole number, so a form opened on it meets a fraction.
Campaign sampleCampaign()
{
    return Campaign{.id = 1,
                    .description = std::nullopt,
                    .name = QStringLiteral("BUILDING FUND"),
                    .fund = QStringLiteral("BUILDING FUND"),
                    .goal = 1500000.5,
                    .pledged = 0,
                    .received = 0,
                    .percent = 0,
                    .pledgers = 0,
                    .startDate = at(2026, 1, 1),
                    .endDate = at(2026, 12, 31)};
}

}  // namespace

void QuickFormKit::attach(QQmlEngine* engine)
{
    // The engine is the kit's parent and deletes it; setting a context property does not take
    // ownership.
    auto* kit = new QuickFormKit(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("quickFormKit"), kit);
}

QuickFormKit::QuickFormKit(QObject* parent) : QObject(parent)
{
    // The order matters: the repository is built on the clock, and the lookups' lambda copies
    // `m_repository` when it is made, so an earlier lambda would hold a null pointer.
    m_clock = qmlKitClock();
    m_repository = std::make_shared<DemoChurchRepository>(m_clock, std::chrono::milliseconds(0));
    m_lookups = std::make_unique<AsyncProvider<Lookups>>(Lifetime::kept, [r = m_repository] { return r->lookups(); });
    m_version = new DataVersion(this);
    m_toaster = new Toaster(this);
}

// Defined here because the header only declares `AsyncProvider`, and deleting through the
// `unique_ptr` needs the complete type.
QuickFormKit::~QuickFormKit() = default;

int QuickFormKit::dataVersion() const
{
    return m_version->state();
}

// Each call makes another view model with the kit as parent, so QML's garbage collector leaves it
// alone and it lives until the kit goes. An unknown kind gives null.
QObject* QuickFormKit::form(const QString& kind, bool edit)
{
    FormContext context;
    // The lambda holds its own share of the repository, while the lookups, version and toaster
    // below are plain pointers to what the kit owns.
    context.repository = [r = m_repository] { return r; };
    context.lookups = m_lookups.get();
    context.dataVersion = m_version;
    context.toaster = m_toaster;
    context.clock = m_clock;  // the demo church's day
    context.pickMember = [r = m_repository] { return firstMember(r); };

    // Made before the kind is known because two kinds use it: "group" only when editing,
    // "groupMember" always.
    const ChurchGroup group{.id = 1,
                            .description = std::nullopt,
                            .meetingTime = QStringLiteral("6 pm"),
                            .name = QStringLiteral("YOUTH FELLOWSHIP"),
                            .type = QStringLiteral("FELLOWSHIP"),
                            .leader = QStringLiteral("GRACE WANJIRU"),
                            .meetingDay = QStringLiteral("Friday"),
                            .meetingLocation = QStringLiteral("Church hall"),
                            .memberCount = 12};
    FormShellViewModel* made = nullptr;
    if (kind == QLatin1String("group")) {
        made = new GroupFormViewModel(context, edit ? std::optional<ChurchGroup>(group) : std::nullopt, this);
    } else if (kind == QLatin1String("attendance")) {
        // The total is the sum of the five groups, 42 + 57 + 23 + 31 + 0 = 153; the new converts
        // are not added to it.
        const ChurchService service{.id = 1,
                                    .newConverts = 2,
                                    .date = at(2026, 3, 8, 9),
                                    .serviceType = QStringLiteral("SUNDAY FIRST SERVICE"),
                                    .theme = QStringLiteral("Walking in faith"),
                                    .preacher = QStringLiteral("REV. JOHN OTIENO"),
                                    .men = 42,
                                    .women = 57,
                                    .youth = 23,
                                    .children = 31,
                                    .visitors = 0,
                                    .total = 153};
        made = new AttendanceFormViewModel(context, edit ? std::optional<ChurchService>(service) : std::nullopt, this);
    } else if (kind == QLatin1String("groupMember")) {
        made = new GroupMemberFormViewModel(context, group, this);
    } else if (kind == QLatin1String("campaign")) {
        made = new CampaignFormViewModel(context, edit ? std::optional<Campaign>(sampleCampaign()) : std::nullopt, this);
    } else if (kind == QLatin1String("pledge")) {
        // Differs from the first campaign in id and name only, so the form has two to choose
        // between; `edit` plays no part here.
        Campaign second = sampleCampaign();
        second.id = 2;
        second.name = QStringLiteral("MISSIONS 2026");
        made = new PledgeFormViewModel(context, QList<Campaign>{sampleCampaign(), second}, this);
    } else if (kind == QLatin1String("pledgeEdit")) {
        // The amounts agree with each other: 50000 pledged less 12000 paid leaves 38000, and 12000
        // of 50000 is 24 percent.
        const Pledge pledge{.id = 1000,
                            .frequency = QStringLiteral("MONTHLY"),
                            .notes = QStringLiteral("Standing order"),
                            .number = QStringLiteral("PLG/2026/001000"),
                            .campaign = QStringLiteral("BUILDING FUND"),
                            .pledged = 50000,
                            .paid = 12000,
                            .balance = 38000,
                            .percent = 24,
                            .status = QStringLiteral("ACTIVE"),
                            .endDate = at(2026, 12, 31)};
        made = new PledgeEditFormViewModel(context, pledge, this);
    }
    return made;
}
