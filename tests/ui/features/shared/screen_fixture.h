/*
 * Gives screen tests a complete ScreenContext built on an in-memory church, and a provider whose
 * answers the test controls. signIn() stores the user and invalidates me, from which the
 * permissions follow; the repository in turn depends on the data version, so a bump after a delete
 * reaches the data providers built on it. context() hands out pointers to the fixture's members
 * and callbacks that write into its lists and counters, so neither the context nor a view model
 * using it may outlive the fixture. FixtureProvider stands apart from this chain and is put into a
 * context by the test itself.
 */
#pragma once
// The dashboard and community screens' view models over the demo church (no wait), signed
// in with the rights a test chooses, with a recording desktop, navigation and delete flow.
// A test can hand a screen its own provider (a fixed or failing dashboard) instead.
#include "data/providers/data_providers.h"
#include "data/providers/data_version.h"
#include "data/repositories/demo/demo_church_repository.h"
#include "data/auth/auth_state.h"
#include "ui/features/shared/screen_context.h"

#include "support/fixed_clock.h"
#include "support/recording_desktop.h"
#include "support/run_task.h"
#include "support/qt_printers.h"

#include <QTest>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>


// A provider that answers with what the test holds (or fails with its text) on each read.
template <typename T>
class FixtureProvider {
public:
    explicit FixtureProvider(T value) : m_value(std::move(value)) {}

    AsyncProvider<T>& provider() { return m_provider; }
    // Stores the answer and drops an earlier failure before invalidating, so a read set off by the
    // invalidation already gets the new value.
    void set(T value)
    {
        m_value = std::move(value);
        m_error.clear();
        m_provider.invalidate();
    }
    // The next read's answer, read only when something reads again.
    void answerNext(T value)
    {
        m_value = std::move(value);
        m_error.clear();
    }
    // The held value stays, but the error wins until set() or answerNext() clears it. An empty
    // text counts as no error, so it would answer with the value.
    void fail(QString error)
    {
        m_error = std::move(error);
        m_provider.invalidate();
    }
    int reads() const { return m_reads; }
    // Answers after this wait instead of at once.
    void answerAfter(std::chrono::milliseconds wait) { m_wait = wait; }

private:
    // Static and with parameters by value: the coroutine keeps its own copies, so a set() or
    // fail() during the wait changes the next answer and not the one under way.
    static QCoro::Task<T> answer(T value, QString error, std::chrono::milliseconds wait)
    {
        // With no wait the coroutine never suspends, and the answer is ready as soon as it is
        // asked for.
        if (wait.count() > 0)
            co_await QCoro::sleepFor(wait);
        if (!error.isEmpty())
            throw ApiException(error);
        co_return value;
    }

    T m_value;
    QString m_error;
    int m_reads = 0;
    std::chrono::milliseconds m_wait{0};
    // Declared last because its callback uses the members above: they are initialised before it
    // and destroyed after it. Each run of the callback counts as one read, including those that
    // fail.
    AsyncProvider<T> m_provider{Lifetime::kept, [this] {
                                    ++m_reads;
                                    return answer(m_value, m_error, m_wait);
                                }};
};

class ScreenFixture : public ::testing::Test {
protected:
    // Links the nodes by hand: a change of me reaches permissions, and a change of the data
    // version reaches the repository.
    ScreenFixture()
    {
        permissions.dependsOn(me);
        repository.dependsOn(&version, &DataVersion::stateChanged);
    }

    // Runs the event loop for a moment while the fixture's members still exist, so work already
    // due doesn't fire into destroyed objects.
    void TearDown() override { QTest::qWait(5); }

    // Signed in as `displayName` of "grace chapel" with these rights.
    void signIn(Permissions rights, QString displayName = QStringLiteral("ruth wanjiku"))
    {
        Me m;
        m.userName = QStringLiteral("ruth@grace.test");
        m.displayName = std::move(displayName);
        m.permissions = rights;
        m.church.name = QStringLiteral("grace CHAPEL");
        // The user is stored before the invalidation because me answers with this field whenever
        // it is read.
        user = m;
        me.invalidate();
    }

    // Each call builds a fresh context over the same shared members, so a test can replace single
    // entries, such as groups, without touching the fixture.
    ScreenContext context()
    {
        ScreenContext c;
        c.me = &me;
        c.permissions = &permissions;
        c.rights = &rights;
        c.mainDashboard = &data.mainDashboardProvider;
        c.membershipDashboard = &data.membershipDashboardProvider;
        c.groups = &data.groupsProvider;
        c.services = &data.servicesProvider;
        c.groupMembers = [this](qint64 id) -> AsyncProvider<QList<GroupMember>>& { return data.groupMembersProvider(id); };
        c.repository = [this] { return repository.read(); };
        // Notes the question and answers with confirmAnswer as it stands at that moment; a test
        // that wants a refusal sets it to false beforehand.
        c.deleteFlow.confirm = [this](QString title, QString message) -> QCoro::Task<bool> {
            confirmations.append({title, message});
            co_return bool(confirmAnswer);
        };
        // Counts the bump and also performs it, so the providers behind the repository are really
        // told of the change.
        c.deleteFlow.bumpDataVersion = [this] {
            ++bumps;
            version.bump();
        };
        c.deleteFlow.toast = [this](const QString& text, bool error) { toasts.append({text, error}); };
        c.sheets.groupSheet = [this](std::optional<ChurchGroup> g) {
            sheetsOpened.append(g ? QStringLiteral("group:%1").arg(g->id) : QStringLiteral("group"));
            return dismissed();
        };
        c.sheets.attendanceSheet = [this](std::optional<ChurchService> s) {
            sheetsOpened.append(s ? QStringLiteral("attendance:%1").arg(s->id) : QStringLiteral("attendance"));
            return dismissed();
        };
        c.sheets.addGroupMemberSheet = [this](ChurchGroup g) {
            sheetsOpened.append(QStringLiteral("addMember:%1").arg(g.id));
            return dismissed();
        };
        c.desktop = &desktop;
        c.clock = clock;
        c.navigation.push = [this](QString location) { pushed.append(location); };
        c.navigation.go = [this](QString location) { went.append(location); };
        c.navigation.pop = [this] { ++pops; };
        return c;
    }

    // Ends at once without a value, so code awaiting a sheet goes on without a user.
    static QCoro::Task<std::optional<bool>> dismissed() { co_return std::nullopt; }

    // Runs the event loop until the condition holds, for at most five seconds. A timeout is
    // recorded as a failure but doesn't stop the test, so later checks still run.
    template <typename F>
    static void waitFor(F done)
    {
        EXPECT_TRUE(QTest::qWaitFor(done, 5000));
    }

    // A Wednesday morning.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(2024, 3, 6, 9, 30);
    // Shares the clock handed to the screens, so both agree on the current day. It must stay below
    // clock, which its initialiser reads.
    std::shared_ptr<DemoChurchRepository> demo = std::make_shared<DemoChurchRepository>(clock, std::chrono::milliseconds(0));
    DataVersion version;
    std::optional<Me> user;
    Provider<std::optional<Me>> me{[this] { return user; }};
    Provider<Permissions> permissions{[this] { return permissionsOf(me.read()); }};
    RecordRights rights{[this] { return me.read(); }, &me, &ProviderNode::changed};
    RepositoryProvider repository{[this]() -> std::shared_ptr<ChurchRepository> { return demo; }};
    // Built from repository and therefore declared after it; the demo data reaches the screens
    // through here.
    DataProviders data{repository};
    RecordingDesktop desktop;

    // The quick-form sheets asked for: "group", "group:<id>", "attendance", "attendance:<id>",
    // "addMember:<id>".
    QStringList sheetsOpened;
    QStringList pushed;
    QStringList went;
    int pops = 0;
    bool confirmAnswer = true;
    QList<QPair<QString, QString>> confirmations;
    QList<QPair<QString, bool>> toasts;
    int bumps = 0;
};
