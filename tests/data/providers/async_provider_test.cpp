/*
 * Tests when providers compute, what they show while doing so, and when they let go of their
 * values. A watch or a future starts a call on the fake repository, which holds it until the test
 * releases or fails it by number, so answers can be made to arrive late or out of order.
 * Invalidations and version bumps take effect on the next turn, which the tests run by hand with
 * turn(). One set of tests runs over every data provider through small case types, and the rest
 * cover family entries, dropped values, awaiting and the plain Provider.
 */
#include "providers_fixture.h"

#include <QTest>

#include <optional>

namespace {

// Each data provider of the table, with a way to tell its answers apart by a marker.
template <typename Value>
QList<Value> listOf(int n)
{
    // Builds n default items. Their content doesn't matter, since the tests tell two answers apart
    // by the length alone.
    return QList<Value>(n);
}

// A case names the value type, its provider and the recorded calls. Its value() and marker() undo
// each other: value(4) holds four funds, and marker() counts them back to 4. The other cases
// follow the same pattern, so the typed tests need to know nothing about the values.
struct LookupsCase {
    using T = Lookups;
    static AsyncProvider<T>& provider(DataProviders& d) { return d.lookupsProvider; }
    static auto& calls(FakeRepository& f) { return f.lookupsCalls; }
    static T value(int m)
    {
        T v;
        v.funds = listOf<LookupItem>(m);
        return v;
    }
    static int marker(const T& v) { return int(v.funds.size()); }
};
struct MainDashboardCase {
    using T = MainDashboard;
    static AsyncProvider<T>& provider(DataProviders& d) { return d.mainDashboardProvider; }
    static auto& calls(FakeRepository& f) { return f.mainDashboardCalls; }
    static T value(int m)
    {
        T v;
        v.kpis = listOf<Kpi>(m);
        return v;
    }
    static int marker(const T& v) { return int(v.kpis.size()); }
};
struct GivingDashboardCase {
    using T = GivingDashboard;
    static AsyncProvider<T>& provider(DataProviders& d) { return d.givingDashboardProvider; }
    static auto& calls(FakeRepository& f) { return f.givingDashboardCalls; }
    static T value(int m)
    {
        T v;
        // This record takes the marker in a plain number field, so no list has to be filled.
        v.year = m;
        return v;
    }
    static int marker(const T& v) { return int(v.year); }
};
struct MembershipDashboardCase {
    using T = MembershipDashboard;
    static AsyncProvider<T>& provider(DataProviders& d) { return d.membershipDashboardProvider; }
    static auto& calls(FakeRepository& f) { return f.membershipDashboardCalls; }
    static T value(int m)
    {
        T v;
        v.kpis = listOf<Kpi>(m);
        return v;
    }
    static int marker(const T& v) { return int(v.kpis.size()); }
};
// Covers the providers whose value is a bare list. The provider and the call record are passed as
// member pointers, so a new one of this sort needs just an alias below.
template <typename Item, auto Member, auto Calls>
struct ListCase {
    using T = QList<Item>;
    static AsyncProvider<T>& provider(DataProviders& d) { return d.*Member; }
    static auto& calls(FakeRepository& f) { return f.*Calls; }
    static T value(int m) { return listOf<Item>(m); }
    static int marker(const T& v) { return int(v.size()); }
};
using GroupsCase = ListCase<ChurchGroup, &DataProviders::groupsProvider, &FakeRepository::groupsCalls>;
using ServicesCase = ListCase<ChurchService, &DataProviders::servicesProvider, &FakeRepository::servicesCalls>;
using CampaignsCase = ListCase<Campaign, &DataProviders::campaignsProvider, &FakeRepository::campaignsCalls>;
struct MemberDetailCase {
    using T = MemberDetail;
    // The key is fixed, so repeated calls reach the same family entry; another key would start a
    // computation of its own.
    static AsyncProvider<T>& provider(DataProviders& d) { return d.memberDetailProvider(7); }
    static auto& calls(FakeRepository& f) { return f.memberCalls; }
    static T value(int m)
    {
        T v;
        v.summary.age = m;
        return v;
    }
    static int marker(const T& v) { return int(v.summary.age); }
};
struct ContributionDetailCase {
    using T = ContributionDetail;
    static AsyncProvider<T>& provider(DataProviders& d) { return d.contributionDetailProvider(3); }
    static auto& calls(FakeRepository& f) { return f.contributionCalls; }
    static T value(int m)
    {
        T v;
        v.baseAmount = m;
        return v;
    }
    // The markers are small whole numbers, which a double holds exactly, so the cast gives back
    // the same number.
    static int marker(const T& v) { return int(v.baseAmount); }
};
struct GroupMembersCase {
    using T = QList<GroupMember>;
    static AsyncProvider<T>& provider(DataProviders& d) { return d.groupMembersProvider(1); }
    static auto& calls(FakeRepository& f) { return f.groupMembersCalls; }
    static T value(int m) { return listOf<GroupMember>(m); }
    static int marker(const T& v) { return int(v.size()); }
};

// Joins a case type to the shared fixture, so that a test body reads the same for every provider.
template <typename Case>
class EveryDataProvider : public ProvidersTest {
protected:
    using T = typename Case::T;
    // Looks the provider up on each use and keeps no reference, because a family entry can be
    // dropped and made again between turns.
    AsyncProvider<T>& provider() { return Case::provider(*data); }
    auto& calls() { return Case::calls(*fake); }
    // Calls are numbered from 0 in the order they were made, so a test can answer the second
    // before the first.
    void release(int call, int marker) { calls().release(call, Case::value(marker)); }
    // Gives nullopt when no value is held, which keeps "nothing yet" apart from a marker of 0.
    std::optional<int> shown() { return provider().state().hasValue() ? std::optional<int>(Case::marker(provider().state().value())) : std::nullopt; }

    // The watch lasts as long as the returned Subscription, so a test has to keep it in a
    // variable.
    Subscription watch()
    {
        return provider().watch([this](const AsyncValue<T>&) { ++changes; });
    }
    int changes = 0;
};

using Cases = ::testing::Types<LookupsCase, MainDashboardCase, GivingDashboardCase, MembershipDashboardCase, GroupsCase, ServicesCase,
                               CampaignsCase, MemberDetailCase, ContributionDetailCase, GroupMembersCase>;
TYPED_TEST_SUITE(EveryDataProvider, Cases);

// The tests of this suite reach the fixture through this-> because its base depends on the type
// parameter, and plain names wouldn't be found.
TYPED_TEST(EveryDataProvider, ComputesOnItsFirstWatchAndKeepsTheValueWhileItReloads)
{
    EXPECT_EQ(this->calls().calls(), 0);
    Subscription sub = this->watch();
    EXPECT_EQ(this->calls().calls(), 1);
    // The call has been made but not answered, so the provider is loading without a value.
    EXPECT_TRUE(this->provider().state().isLoading());
    this->release(0, 4);
    EXPECT_FALSE(this->provider().state().isLoading());
    EXPECT_EQ(this->shown(), 4);

    this->provider().invalidate();
    EXPECT_EQ(this->calls().calls(), 1) << "an invalidation waits for the next turn";
    this->turn();
    EXPECT_EQ(this->calls().calls(), 2);
    EXPECT_TRUE(this->provider().state().isRefreshing());
    EXPECT_EQ(this->shown(), 4) << "the last value stays beside loading";
    this->release(1, 5);
    EXPECT_EQ(this->shown(), 5);
    // A lower bound, so that additional notices about the loading state don't break the test.
    EXPECT_GE(this->changes, 3);
}

TYPED_TEST(EveryDataProvider, InvalidatedWhileLoadingOnlyTheSecondAnswerLands)
{
    Subscription sub = this->watch();
    // The invalidation makes call 0 stale right away, although the call that replaces it is made
    // on the next turn.
    this->provider().invalidate();
    this->release(0, 1);  // the stale answer arrives before the next turn: dropped
    EXPECT_TRUE(this->provider().state().isLoading());
    EXPECT_FALSE(this->provider().state().hasValue());
    this->turn();
    ASSERT_EQ(this->calls().calls(), 2);
    this->release(1, 2);
    EXPECT_EQ(this->shown(), 2);
}

// Here both calls are under way and are answered in reverse order. What counts is which call was
// started last, not which answer arrives last.
TYPED_TEST(EveryDataProvider, AnOlderAnswerAfterANewerOneIsDropped)
{
    Subscription sub = this->watch();
    this->provider().invalidate();
    this->turn();
    ASSERT_EQ(this->calls().calls(), 2);
    this->release(1, 2);
    EXPECT_EQ(this->shown(), 2);
    // The late answer of call 0 must neither replace the 2 nor bring back the loading state.
    this->release(0, 1);
    EXPECT_EQ(this->shown(), 2);
    EXPECT_FALSE(this->provider().state().isLoading());
}

TYPED_TEST(EveryDataProvider, AnErrorStaysWithoutRetryUntilRefreshed)
{
    Subscription sub = this->watch();
    // No text is given, so the fake's own message is the one expected below.
    this->calls().fail(0);
    ASSERT_TRUE(this->provider().state().hasError());
    EXPECT_EQ(this->provider().state().errorText(), QStringLiteral("The church server is down."));
    EXPECT_FALSE(this->provider().state().hasValue());

    // Lets the event loop run for a while, so that a retry on a short timer would have its chance
    // to show up.
    QTest::qWait(100);
    EXPECT_EQ(this->calls().calls(), 1) << "no automatic retry";

    auto refreshed = this->provider().refresh();
    EXPECT_EQ(this->calls().calls(), 2) << "refresh starts at once";
    EXPECT_TRUE(this->provider().state().isLoading());
    // Answered before the task is run below, so runTask has a result to return.
    this->release(1, 6);
    EXPECT_EQ(TypeParam::marker(runTask(std::move(refreshed))), 6);
    EXPECT_FALSE(this->provider().state().hasError());
    EXPECT_EQ(this->shown(), 6);
}

// Call 0 shows 1, call 1 is the refresh and call 2 replaces it. The 8 from call 1 is dropped and
// the display stays at 1, then the 9 from call 2 reaches both the display and whoever awaited the
// refresh.
TYPED_TEST(EveryDataProvider, ASupersededRefreshCompletesWithTheAnswerThatReplacedIt)
{
    Subscription sub = this->watch();
    this->release(0, 1);
    auto refreshed = this->provider().refresh();  // call 1
    this->provider().invalidate();                // call 1 is stale now; call 2 on the next turn
    this->turn();
    ASSERT_EQ(this->calls().calls(), 3);
    this->release(1, 8);
    EXPECT_EQ(this->shown(), 1);
    this->release(2, 9);
    EXPECT_EQ(TypeParam::marker(runTask(std::move(refreshed))), 9);
    EXPECT_EQ(this->shown(), 9);
}

// Three changes within one turn lead to a single new call, so the count goes from 1 to 2 and not
// to 4.
TYPED_TEST(EveryDataProvider, ABumpReadsItAgainOnce)
{
    Subscription sub = this->watch();
    this->release(0, 1);
    this->version.bump();
    this->signIn.bump();  // a sign-in change in the same turn
    this->version.bump();
    this->turn();
    EXPECT_EQ(this->calls().calls(), 2);
    this->release(1, 2);
    EXPECT_EQ(this->shown(), 2);
}

TYPED_TEST(EveryDataProvider, AFailureThrowsFromFuture)
{
    // Nobody watches here; asking for the future is enough to start the computation.
    auto next = this->provider().future();
    EXPECT_EQ(this->calls().calls(), 1) << "future() computes what nothing has computed";
    this->calls().fail(0, QStringLiteral("Member not found."));
    try {
        runTask(std::move(next));
        // Reached when runTask doesn't throw, which would mean the failure got lost on its way to
        // the awaiter.
        ADD_FAILURE() << "no error";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Member not found."));
    }
}

// ---- lives ----

TEST_F(ProvidersTest, AFamilyEntryNobodyWatchesIsGoneOnTheNextTurnAndReadAgainWhenWatched)
{
    // A reference to the family, not to an entry, since the entry for 7 goes away during the test.
    auto& family = data->memberDetailProvider;
    // Held in an optional so that the watch can be ended in the middle of the test.
    std::optional<Subscription> sub = family(7).watch([](const AsyncValue<MemberDetail>&) {});
    fake->memberCalls.releaseNext(MemberDetail{});
    sub.reset();
    EXPECT_TRUE(family.contains(7)) << "kept until the next turn";
    turn();
    EXPECT_FALSE(family.contains(7));

    Subscription again = family(7).watch([](const AsyncValue<MemberDetail>&) {});
    // The entry was made afresh, so its old answer is gone and a second call is needed, again with
    // the key 7.
    EXPECT_EQ(fake->memberCalls.calls(), 2);
    EXPECT_EQ(std::get<0>(fake->memberCalls.lastArgs()), 7);
}

// Watching again before the turn cancels the removal, so the entry keeps its answer and makes no
// second call. This is what happens when one view closes and another opens on the same key.
TEST_F(ProvidersTest, AFamilyEntryUnwatchedAndWatchedAgainInOneTurnIsKept)
{
    auto& family = data->groupMembersProvider;
    std::optional<Subscription> sub = family(4).watch([](const AsyncValue<QList<GroupMember>>&) {});
    fake->groupMembersCalls.releaseNext(QList<GroupMember>(2));
    sub.reset();
    Subscription again = family(4).watch([](const AsyncValue<QList<GroupMember>>&) {});
    turn();
    // A second turn shows that no removal was merely put off by the first.
    turn();
    ASSERT_TRUE(family.contains(4));
    EXPECT_EQ(fake->groupMembersCalls.calls(), 1);
    EXPECT_EQ(family(4).state().value().size(), 2);
}

TEST_F(ProvidersTest, FamilyEntriesAreKeyedAndAnEntryOnlyReadIsNotKept)
{
    auto& family = data->contributionDetailProvider;
    Subscription one = family(1).watch([](const AsyncValue<ContributionDetail>&) {});
    Subscription two = family(2).watch([](const AsyncValue<ContributionDetail>&) {});
    EXPECT_EQ(family.size(), 2);
    // The key is handed on as the first argument, so each entry asks for its own record.
    EXPECT_EQ(std::get<0>(fake->contributionCalls.args(0)), 1);
    EXPECT_EQ(std::get<0>(fake->contributionCalls.args(1)), 2);

    // Reading makes the entry and starts call number 2, but without a watcher nothing holds it
    // beyond the turn.
    family(3).read();  // read without watching
    EXPECT_EQ(fake->contributionCalls.calls(), 3);
    turn();
    EXPECT_FALSE(family.contains(3));
    EXPECT_EQ(family.size(), 2);
    // The dropped entry's answer lands on nothing.
    fake->contributionCalls.release(2, ContributionDetail{});
}

TEST_F(ProvidersTest, AnAutoDisposeProviderDropsItsValueOnTheTurnAfterItsLastWatcherGoes)
{
    auto& groups = data->groupsProvider;
    std::optional<Subscription> sub = groups.watch([](const auto&) {});
    fake->groupsCalls.releaseNext(QList<ChurchGroup>(3));
    sub.reset();
    turn();
    // The provider itself stays, unlike a family entry, so it can still be asked; it is the value
    // that was dropped.
    EXPECT_FALSE(groups.state().hasValue());

    Subscription again = groups.watch([](const auto&) {});
    EXPECT_EQ(fake->groupsCalls.calls(), 2);
}

// This provider holds its value while nobody watches, but not past a bump: the stale value goes
// without a call, and the next watch makes one.
TEST_F(ProvidersTest, AKeptProviderUnwatchedAtABumpIsNotReadUntilWatched)
{
    auto& lookups = data->lookupsProvider;
    std::optional<Subscription> sub = lookups.watch([](const auto&) {});
    fake->lookupsCalls.releaseNext(Lookups{});
    sub.reset();
    turn();
    EXPECT_TRUE(lookups.state().hasValue()) << "kept while unwatched";

    version.bump();
    turn();
    // A second turn, so that a call put off by one turn would be noticed too.
    turn();
    EXPECT_EQ(fake->lookupsCalls.calls(), 1);
    EXPECT_FALSE(lookups.state().hasValue()) << "the stale value is dropped";

    Subscription again = lookups.watch([](const auto&) {});
    EXPECT_EQ(fake->lookupsCalls.calls(), 2);
}

TEST_F(ProvidersTest, ABumpWithSeveralProvidersWatchedReadsEachOnce)
{
    for (const bool withSignIn : {false, true}) {
        SCOPED_TRACE(withSignIn ? "with a sign-in change in the same turn" : "a bump alone");
        Subscription lookups = data->lookupsProvider.watch([](const auto&) {});
        Subscription dashboard = data->mainDashboardProvider.watch([](const auto&) {});
        Subscription member = data->memberDetailProvider(5).watch([](const auto&) {});
        Subscription members = data->membersControllerProvider.watch([](const auto&) {});
        // The second round runs on the same fake, so the checks compare the growth of each count
        // and not its total.
        const int before[] = {fake->lookupsCalls.calls(), fake->mainDashboardCalls.calls(), fake->memberCalls.calls(),
                              fake->membersCalls.calls()};
        const int buildsBefore = builds;

        version.bump();
        if (withSignIn)
            signIn.bump();
        turn();
        // Rebuilding the repository isn't put off to the turn, so two changes make two builds,
        // while each provider still makes one call.
        EXPECT_EQ(builds - buildsBefore, withSignIn ? 2 : 1) << "the repository is rebuilt at once on each change";
        EXPECT_EQ(fake->lookupsCalls.calls() - before[0], 1);
        EXPECT_EQ(fake->mainDashboardCalls.calls() - before[1], 1);
        EXPECT_EQ(fake->memberCalls.calls() - before[2], 1);
        EXPECT_EQ(fake->membersCalls.calls() - before[3], 1);
    }
}

TEST_F(ProvidersTest, AwaitingNeverHangsWhenTheProviderIsDropped)
{
    // A family entry dropped while its computation runs: the awaiter gets that answer.
    auto next = data->memberDetailProvider(9).future();
    // Awaiting alone doesn't keep a family entry: the turn removes it while its call is still
    // open.
    turn();
    EXPECT_FALSE(data->memberDetailProvider.contains(9));
    MemberDetail answer;
    answer.summary.fullName = QStringLiteral("JANE WANJIKU");
    fake->memberCalls.releaseNext(answer);
    EXPECT_EQ(runTask(std::move(next)).summary.fullName, QStringLiteral("JANE WANJIKU"));

    // The whole set of providers gone while awaited: the computation still answers.
    auto lookups = data->lookupsProvider.future();
    // Destroys the providers with the call open. The task must not depend on them, as the answer
    // comes afterwards.
    data.reset();
    fake->lookupsCalls.releaseNext(LookupsCase::value(3));
    EXPECT_EQ(runTask(std::move(lookups)).funds.size(), 3);

    // Gone between an invalidation and the turn that would compute again.
    data = std::make_unique<DataProviders>(repository);
    Subscription sub = data->campaignsProvider.watch([](const auto&) {});
    auto campaigns = data->campaignsProvider.future();
    // The open call is stale from here on, and its replacement would start on the next turn, which
    // never comes because the providers are destroyed first.
    data->campaignsProvider.invalidate();
    fake->campaignsCalls.releaseNext({});  // stale
    sub.reset();
    data.reset();
    // No answer can arrive any more, so the awaiter gets an error instead of waiting for good.
    EXPECT_THROW(runTask(std::move(campaigns)), ApiException);
}

// A waiting future counts like a watcher here: the provider computes again on the turn although
// its last watch has ended. Without the future it would stay idle, as after a bump with no
// watcher.
TEST_F(ProvidersTest, AnInvalidatedProviderThatIsAwaitedComputesOnTheNextTurnUnwatched)
{
    auto& lookups = data->lookupsProvider;
    Subscription sub = lookups.watch([](const auto&) {});
    auto next = lookups.future();
    lookups.invalidate();
    sub.reset();
    turn();
    ASSERT_EQ(fake->lookupsCalls.calls(), 2) << "someone waits for it";
    // Call 0 was made stale by the invalidation, so the awaiter must end with the 2 from call 1,
    // not with this 1.
    fake->lookupsCalls.release(0, LookupsCase::value(1));
    fake->lookupsCalls.release(1, LookupsCase::value(2));
    EXPECT_EQ(runTask(std::move(next)).funds.size(), 2);
}

TEST_F(ProvidersTest, FutureOfASettledValueAnswersAtOnce)
{
    Subscription sub = data->servicesProvider.watch([](const auto&) {});
    fake->servicesCalls.releaseNext(QList<ChurchService>(2));
    // Neither a turn nor another release is needed, and the call count stays at 1.
    EXPECT_EQ(runTask(data->servicesProvider.future()).size(), 2);
    EXPECT_EQ(fake->servicesCalls.calls(), 1);
}

TEST_F(ProvidersTest, AWatchEndsWithItsSubscriptionAndSurvivesItsProvider)
{
    int seen = 0;
    // Counts the notices that carry a value, so a change of the loading state alone adds nothing.
    Subscription sub = data->campaignsProvider.watch([&](const AsyncValue<QList<Campaign>>& v) { seen += v.hasValue() ? 1 : 0; });
    Subscription moved = std::move(sub);
    // Moving hands the watch over, which leaves one active handle; the emptied one must not end
    // the watch when it is destroyed.
    EXPECT_FALSE(sub.isActive());
    EXPECT_TRUE(moved.isActive());
    fake->campaignsCalls.releaseNext(QList<Campaign>(1));
    EXPECT_EQ(seen, 1);
    moved.reset();
    // The refresh makes its call without any watcher, and its answer must not reach the ended
    // watch, so seen stays at 1.
    data->campaignsProvider.refresh();
    fake->campaignsCalls.releaseNext(QList<Campaign>(1));
    EXPECT_EQ(seen, 1);

    Subscription last = data->campaignsProvider.watch([](const auto&) {});
    data.reset();
    // The subscription outlives the provider here, so it has to notice that and not reach back
    // into it.
    EXPECT_FALSE(last.isActive());
}

// ---- plain providers ----

TEST(PlainProvider, ComputesOnFirstReadAndSignalsEachRecomputation)
{
    DataVersion source;
    int computed = 0;
    Provider<int> doubled([&] {
        ++computed;
        return source.state() * 2;
    });
    doubled.dependsOn(&source, &DataVersion::stateChanged);
    // A signal that comes before the first read computes nothing. The read below then finds a
    // state of 1 and gives 2.
    source.bump();
    EXPECT_EQ(computed, 0) << "not read yet";
    EXPECT_EQ(doubled.read(), 2);

    QList<int> seen;
    Subscription sub = doubled.watch([&](const int& v) { seen.append(v); });
    source.bump();
    // Watching doesn't report the value already there, so the list holds just the recomputation: a
    // state of 2 gives 4.
    EXPECT_EQ(seen, QList<int>({4}));
}

TEST(PlainProvider, WhenDifferentSignalsOnlyAChangedValue)
{
    DataVersion source;
    QString address = QStringLiteral("https://a.example");
    // With whenDifferent a recomputation that gives the same value sends no signal, which spares
    // whatever depends on it.
    Provider<QString> serverUrl([&] { return address; }, ProviderChanges::whenDifferent);
    serverUrl.dependsOn(&source, &DataVersion::stateChanged);
    Provider<int> follower([&] { return serverUrl.read().size(); });
    // Reading serverUrl inside the function doesn't link the two; the dependency has to be
    // declared.
    follower.dependsOn(serverUrl);
    int changes = 0;
    Subscription sub = follower.watch([&](const int&) { ++changes; });

    source.bump();  // same address: nothing follows
    EXPECT_EQ(changes, 0);
    // The function reads address by reference, but nothing is recomputed until the source signals.
    address = QStringLiteral("https://b.example.org");
    source.bump();
    EXPECT_EQ(changes, 1);
    // The new text has 21 characters against 17 before, so the follower can't pass with its old
    // value.
    EXPECT_EQ(follower.read(), address.size());
}

}  // namespace
