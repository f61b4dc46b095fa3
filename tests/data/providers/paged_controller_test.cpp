/*
 * Checks how the paged lists ask for rows and combine the answers, using the fake repository to
 * decide when each page lands. The tests start an operation, look at the recorded query, release
 * or fail the answer, and then compare the list's state. Where a reload has to ask the repository,
 * its answer is released before its task goes to runTask. Call indexes count from 0 and include
 * the first page, so the first loadMore after open() is call 1.
 */
#include "providers_fixture.h"

#include <functional>
#include <optional>
#include <tuple>

namespace {

// Rows first .. first + count - 1 of a list of `total`.
Paged<MemberSummary> members(int first, int count, qint64 total)
{
    // The total is independent of the rows: members(1, 30, 31) gives ids 1 to 30 and claims one
    // row more.
    Paged<MemberSummary> page;
    for (int id = first; id < first + count; ++id) {
        // Only the id is set, as the tests tell rows apart by id.
        MemberSummary m;
        m.id = id;
        page.items.append(m);
    }
    page.total = total;
    return page;
}

// Comparing ids checks the rows and their order together, which shows both lost and doubled rows.
QList<qint64> ids(const PagedState<MemberSummary>& state)
{
    QList<qint64> out;
    for (const MemberSummary& m : state.items)
        out.append(m.id);
    return out;
}

// The second argument is a count, not the last id: range(1, 31) is 1 to 31, but range(31, 5) is 31
// to 35.
QList<qint64> range(int first, int count)
{
    QList<qint64> out;
    for (int id = first; id < first + count; ++id)
        out.append(id);
    return out;
}

// The accessors look up data and fake on each use instead of keeping references, because one test
// replaces data halfway.
class PagedControllerTest : public ProvidersTest {
protected:
    MembersController& list() { return data->membersControllerProvider; }
    auto& calls() { return fake->membersCalls; }
    // For states that hold a value, so after the first page has landed.
    const PagedState<MemberSummary>& shown() { return list().state().value(); }

    // filter, search, take, skip of a call
    QString filterOf(int call) { return std::get<0>(calls().args(call)); }
    // Empty when the query was sent without a search.
    std::optional<QString> searchOf(int call) { return std::get<1>(calls().args(call)); }
    int takeOf(int call) { return std::get<2>(calls().args(call)); }
    int skipOf(int call) { return std::get<3>(calls().args(call)); }

    // Watching, with the first page of `count` rows of `total` landed.
    void open(int count, qint64 total)
    {
        // Watching is what makes the list ask for its first page. The subscription is kept, so
        // that the list stays watched after open() returns.
        sub = list().watch([](const auto&) {});
        // The answer is delivered inside this call, so shown() can be used right after it.
        calls().releaseNext(members(1, count, total));
    }

    // Held as a member to last for the whole test; a test can reset it to leave the list
    // unwatched.
    Subscription sub;
};

TEST_F(PagedControllerTest, TheFirstPageIsThirtyRowsOfTheFilterWithoutSearch)
{
    open(30, 31);
    ASSERT_EQ(calls().calls(), 1);
    EXPECT_EQ(filterOf(0), QStringLiteral("active"));
    EXPECT_FALSE(searchOf(0).has_value());
    EXPECT_EQ(takeOf(0), 30);
    EXPECT_EQ(skipOf(0), 0);
    EXPECT_EQ(shown().items.size(), 30);
    EXPECT_EQ(shown().total, 31);
    EXPECT_FALSE(shown().loadingMore);
}

TEST_F(PagedControllerTest, WithThirtyOfThirtyOneHeldLoadMoreFetchesTheLastRowAndThenNothing)
{
    open(30, 31);
    // The next page starts at the number of rows held, here 30, and still asks for 30 rows
    // although one is left.
    list().loadMore();
    ASSERT_EQ(calls().calls(), 2);
    EXPECT_EQ(skipOf(1), 30);
    EXPECT_EQ(takeOf(1), 30);
    EXPECT_EQ(filterOf(1), QStringLiteral("active"));
    // Set while the answer is held back, and cleared once the page lands.
    EXPECT_TRUE(shown().loadingMore);
    calls().releaseNext(members(31, 1, 31));
    EXPECT_EQ(ids(shown()), range(1, 31));
    EXPECT_EQ(shown().total, 31);
    EXPECT_FALSE(shown().loadingMore);

    // 31 rows are held and the total is 31, so there is nothing to ask for.
    list().loadMore();
    EXPECT_EQ(calls().calls(), 2) << "every row is held";
}

TEST_F(PagedControllerTest, TheTotalOfTheNewAnswerReplacesTheOldOne)
{
    open(30, 100);
    list().loadMore();
    // The second page says 75 where the first said 100. The rows add up, 30 + 30, but the total is
    // taken from the latest answer.
    calls().releaseNext(members(31, 30, 75));
    EXPECT_EQ(shown().items.size(), 60);
    EXPECT_EQ(shown().total, 75);
}

TEST_F(PagedControllerTest, TwoLoadMoreInARowFetchOnePage)
{
    open(30, 90);
    list().loadMore();
    // The first loadMore is still waiting, so this one starts no request: two calls are the first
    // page and one more.
    list().loadMore();
    EXPECT_EQ(calls().calls(), 2);
    calls().releaseNext(members(31, 30, 90));
    list().loadMore();
    EXPECT_EQ(calls().calls(), 3);
    // With 60 rows held, the third request skips 60.
    EXPECT_EQ(skipOf(2), 60);
}

TEST_F(PagedControllerTest, LoadMoreDoesNothingWithoutAValueOrWhileTheListReloads)
{
    sub = list().watch([](const auto&) {});
    list().loadMore();  // the first page is still loading
    EXPECT_EQ(calls().calls(), 1);
    // Leaves the list with an error and no rows, so there is no page to continue from.
    calls().failNext();
    list().loadMore();  // the first page failed
    EXPECT_EQ(calls().calls(), 1);

    auto reload = list().refresh();
    calls().releaseNext(members(1, 30, 60));
    runTask(std::move(reload));
    // The answer is held back on purpose: this is the third call, and the loadMore that follows
    // must not make a fourth.
    list().refresh();
    list().loadMore();  // reloading, with the rows still shown
    EXPECT_EQ(calls().calls(), 3);
}

TEST_F(PagedControllerTest, AFailingLoadMoreKeepsTheRowsAndTriesTheSamePageNextTime)
{
    open(30, 45);
    list().loadMore();
    // The failure ends the load without touching the 30 rows, so the retry below skips 30 again.
    calls().failNext();
    EXPECT_EQ(ids(shown()), range(1, 30));
    EXPECT_FALSE(shown().loadingMore);
    EXPECT_FALSE(list().state().hasError()) << "the failure is not shown";

    list().loadMore();
    ASSERT_EQ(calls().calls(), 3);
    EXPECT_EQ(skipOf(2), 30);
}

TEST_F(PagedControllerTest, SearchIsTrimmedAndAnEqualSearchDoesNotReload)
{
    open(30, 31);
    auto searched = list().setSearch(QStringLiteral("  jane "));
    ASSERT_EQ(calls().calls(), 2);
    EXPECT_EQ(searchOf(1), QStringLiteral("jane"));
    EXPECT_EQ(skipOf(1), 0);
    EXPECT_TRUE(list().state().isRefreshing()) << "the rows stay until the new first page lands";
    calls().releaseNext(members(7, 1, 1));
    runTask(std::move(searched));
    EXPECT_EQ(list().search(), QStringLiteral("jane"));
    EXPECT_EQ(ids(shown()), QList<qint64>({7}));

    // The comparison is made after trimming: "jane  " equals the current "jane", so no request is
    // made and the task ends without an answer.
    runTask(list().setSearch(QStringLiteral("jane  ")));
    EXPECT_EQ(calls().calls(), 2);

    // Only spaces trim to nothing, which differs from "jane" and so does reload.
    auto cleared = list().setSearch(QStringLiteral("   "));
    ASSERT_EQ(calls().calls(), 3);
    EXPECT_FALSE(searchOf(2).has_value()) << "an empty search is sent as none";
    calls().releaseNext(members(1, 30, 31));
    runTask(std::move(cleared));
}

TEST_F(PagedControllerTest, AnEqualFilterDoesNothingAndAFailedReloadIsTheErrorState)
{
    open(30, 31);
    // "active" is the filter the list starts with.
    runTask(list().setFilter(QStringLiteral("active")));
    EXPECT_EQ(calls().calls(), 1);

    auto filtered = list().setFilter(QStringLiteral("visitors"));
    ASSERT_EQ(calls().calls(), 2);
    EXPECT_EQ(filterOf(1), QStringLiteral("visitors"));
    calls().failNext(QStringLiteral("Can't reach the Solvendara server. Check your internet connection."));
    // The failed reload shows in the list's state; the task returned by setFilter ends normally.
    EXPECT_NO_THROW(runTask(std::move(filtered)));
    EXPECT_EQ(list().state().errorText(), QStringLiteral("Can't reach the Solvendara server. Check your internet connection."));
}

TEST_F(PagedControllerTest, ABumpReloadsFromTheFirstPageWithSearchAndFilterKept)
{
    open(30, 31);
    auto filtered = list().setFilter(QStringLiteral("all"));
    calls().releaseNext(members(1, 30, 40));
    runTask(std::move(filtered));
    auto searched = list().setSearch(QStringLiteral("ann"));
    calls().releaseNext(members(1, 30, 35));
    runTask(std::move(searched));
    list().loadMore();
    calls().releaseNext(members(31, 5, 35));
    ASSERT_EQ(shown().items.size(), 35);

    version.bump();  // a sync finished
    // The reload is expected only after the event loop has had a turn, not inside bump().
    turn();
    ASSERT_EQ(calls().calls(), 5);
    EXPECT_EQ(filterOf(4), QStringLiteral("all"));
    EXPECT_EQ(searchOf(4), QStringLiteral("ann"));
    EXPECT_EQ(skipOf(4), 0);
    EXPECT_EQ(shown().items.size(), 35) << "the rows stay while the first page loads";
    // A reload replaces the whole list: the five rows of the second page are gone, and 35 rows
    // become 30.
    calls().releaseNext(members(1, 30, 36));
    EXPECT_EQ(shown().items.size(), 30);
    EXPECT_EQ(shown().total, 36);
}

// A loadMore answer that lands after a reload has begun would put the old query's rows and
// total over the new first page: it is dropped, whichever way the reload began.
TEST_F(PagedControllerTest, ALoadMoreAnswerAfterAReloadHasBegunIsDropped)
{
    // The lambdas go through list(), so each acts on the providers of the current round.
    const std::pair<const char*, std::function<void()>> reloads[] = {
        {"setSearch", [this] { list().setSearch(QStringLiteral("peter")); }},
        {"setFilter", [this] { list().setFilter(QStringLiteral("all")); }},
        {"refresh", [this] { list().refresh(); }},
        {"repository change", [this] {
             signIn.bump();
             turn();
         }},
    };
    // Two outcomes of the old loadMore for each of four ways to reload: eight rounds.
    for (const bool fails : {false, true}) {
        for (const auto& [name, reload] : reloads) {
            SCOPED_TRACE(std::string(name) + (fails ? ", the loadMore failing" : ""));
            // New providers and an emptied fake for each round, so that the call numbers below
            // start at 0 again.
            data = std::make_unique<DataProviders>(repository);
            *fake = {};
            open(30, 90);
            list().loadMore();  // call 1
            reload();           // call 2: the new first page
            ASSERT_EQ(calls().calls(), 3);
            if (fails)
                calls().fail(1);
            else
                calls().release(1, members(31, 30, 90));
            EXPECT_TRUE(list().state().isLoading()) << "still waiting for the new first page";
            // Ids 101 and 102 lie outside the old query's 1 to 60, so a row from the dropped
            // answer would show up in the comparison.
            calls().release(2, members(101, 2, 2));
            EXPECT_EQ(ids(shown()), QList<qint64>({101, 102}));
            EXPECT_EQ(shown().total, 2);
            EXPECT_FALSE(shown().loadingMore);
        }
    }
}

TEST_F(PagedControllerTest, SearchAndFilterSurviveTheListBeingDroppedWhileUnwatched)
{
    open(30, 31);
    auto searched = list().setSearch(QStringLiteral("mary"));
    calls().releaseNext(members(3, 1, 1));
    runTask(std::move(searched));
    // With no watcher left, the bump below must not cause a request.
    sub.reset();
    version.bump();
    turn();
    EXPECT_EQ(calls().calls(), 2) << "a kept list nobody watches is not read at a bump";
    sub = list().watch([](const auto&) {});
    ASSERT_EQ(calls().calls(), 3);
    // The new watch fetches a first page with the old search, so search outlives the dropped rows.
    EXPECT_EQ(searchOf(2), QStringLiteral("mary"));
}

TEST_F(ProvidersTest, TheContributionsListStartsWithEveryStatusAndPassesItsQuery)
{
    auto& list = data->contributionsControllerProvider;
    auto& calls = fake->contributionsCalls;
    EXPECT_EQ(list.filter(), QStringLiteral("all"));
    Subscription sub = list.watch([](const auto&) {});
    // search, skip, status, take
    ASSERT_EQ(calls.calls(), 1);
    // The whole query is compared at once, in the order the repository takes it; this list starts
    // with "all", where the members list starts with "active".
    EXPECT_EQ(calls.args(0), std::make_tuple(std::optional<QString>(), 0, QStringLiteral("all"), 30));
    calls.releaseNext(Paged<ContributionSummary>{.items = QList<ContributionSummary>(30), .total = 50});

    auto posted = list.setFilter(QStringLiteral("posted"));
    EXPECT_EQ(calls.args(1), std::make_tuple(std::optional<QString>(), 0, QStringLiteral("posted"), 30));
    calls.releaseNext(Paged<ContributionSummary>{.items = QList<ContributionSummary>(30), .total = 50});
    runTask(std::move(posted));
    // The returned task is not kept, and the reload still runs to its end once the answer is
    // released.
    list.setSearch(QStringLiteral(" APP-PMT "));
    calls.releaseNext(Paged<ContributionSummary>{.items = QList<ContributionSummary>(30), .total = 50});
    list.loadMore();
    // Call 3 is the loadMore: the trimmed search, the 30 rows held as skip, and the filter set
    // earlier.
    EXPECT_EQ(calls.args(3), std::make_tuple(std::optional<QString>(QStringLiteral("APP-PMT")), 30, QStringLiteral("posted"), 30));
    calls.releaseNext(Paged<ContributionSummary>{.items = QList<ContributionSummary>(20), .total = 50});
    EXPECT_EQ(list.state().value().items.size(), 50);
}

TEST(PagedStateTest, CopyWithKeepsWhatIsNotGiven)
{
    const PagedState<MemberSummary> state{.items = QList<MemberSummary>(2), .total = 9, .loadingMore = false};
    // Only the loading flag must be given; rows and total carry over unless passed, as in the
    // second copy.
    const auto loading = state.copyWith(true);
    EXPECT_EQ(loading.items.size(), 2);
    EXPECT_EQ(loading.total, 9);
    EXPECT_TRUE(loading.loadingMore);
    const auto replaced = state.copyWith(false, QList<MemberSummary>(5), 12);
    EXPECT_EQ(replaced.items.size(), 5);
    EXPECT_EQ(replaced.total, 12);
    EXPECT_FALSE(replaced.loadingMore);
}

}  // namespace
