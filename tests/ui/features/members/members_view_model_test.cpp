/*
 * Checks the member list's view model: first page, debounced search, filters, paging, refresh,
 * errors and rights, and the texts of a single row. Each load is a recorded call on the fake
 * repository, numbered from 0, which the test answers or fails by that number. The search delay is
 * a debouncer fired by hand, so no test waits for real time. The usual path is to open the list,
 * release call 0, act, fire and turn where a reload is delayed, then look at the next call's
 * arguments.
 */
#include "ui/features/members/members_view_model.h"

#include "data/providers/providers_fixture.h"

#include "support/manual_debouncer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Name and number are derived from the id, so generated rows can be told apart.
MemberSummary person(qint64 id, QString name = QString())
{
    MemberSummary m;
    m.id = id;
    m.fullName = name.isEmpty() ? QStringLiteral("MEMBER %1").arg(id) : name;
    m.memberNumber = QStringLiteral("M-%1").arg(id);
    return m;
}

// The total is what the server claims to hold and may exceed the rows given: rows(1, 30, 31) holds
// ids 1 to 30 and leaves one to load. With a count of 0 the page is empty.
Paged<MemberSummary> rows(int from, int count, qint64 total)
{
    Paged<MemberSummary> p;
    for (int i = 0; i < count; ++i)
        p.items.append(person(from + i));
    p.total = total;
    return p;
}

class MembersListTest : public ProvidersTest {
protected:
    std::unique_ptr<MembersViewModel> open() { return std::make_unique<MembersViewModel>(listContext()); }

    // Builds a fresh context over the same providers. The debouncer factory runs only when a view
    // model asks for one, so making a context adds nothing to delays.
    MemberListContext listContext()
    {
        return MemberListContext{.members = &data->membersControllerProvider,
                               .repository = &repository,
                               .permissions = &permissions,
                               .debouncers = [this](std::chrono::milliseconds delay) {
                                   delays.push_back(delay);
                                   auto d = std::make_unique<ManualDebouncer>(delay);
                                   // Noted before ownership passes to the caller. The pointer is
                                   // for the newest debouncer only and dangles once its owner is
                                   // gone.
                                   debounce = d.get();
                                   return d;
                               }};
    }

    // The search the members call `i` was made with.
    std::optional<QString> searchOf(int i) const { return std::get<1>(fake->membersCalls.args(i)); }

    Permissions rights;
    Provider<Permissions> permissions{[this] { return rights; }};
    std::vector<std::chrono::milliseconds> delays;
    // Null until a view model has asked for its debouncer, so fire() needs an open list.
    ManualDebouncer* debounce = nullptr;
};

TEST_F(MembersListTest, FirstPageShowsTheCountAndTheRows)
{
    auto vm = open();
    // One debouncer is made as the list opens, with a delay of 350 ms.
    EXPECT_EQ(delays, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(350)});
    EXPECT_EQ(vm->state(), MembersViewModel::State::Loading);
    // Blank while the count is unknown, rather than "0 people".
    EXPECT_EQ(vm->countText(), QString());
    ASSERT_EQ(fake->membersCalls.calls(), 1);
    // The list starts on active members without a filter having been set.
    EXPECT_EQ(std::get<0>(fake->membersCalls.args(0)), QStringLiteral("active"));

    fake->membersCalls.release(0, rows(1, 1, 1));
    EXPECT_EQ(vm->state(), MembersViewModel::State::Rows);
    // One person is still "people".
    EXPECT_EQ(vm->countText(), QStringLiteral("1 people"));
    EXPECT_EQ(vm->rowModel().count(), 1);
    EXPECT_FALSE(vm->hasMore());
}

TEST_F(MembersListTest, SearchWaitsForTheDebounceAndSendsTheWholeText)
{
    auto vm = open();
    fake->membersCalls.release(0, rows(1, 3, 3));

    // "ann", a pause shorter than the delay, then "e": one search of all four letters.
    vm->setSearchText(QStringLiteral("ann"));
    vm->setSearchText(QStringLiteral("anne"));
    EXPECT_TRUE(vm->showClear());
    // Two edits and still just the first page's call: typing alone sends nothing.
    EXPECT_EQ(fake->membersCalls.calls(), 1);
    // Stands for the end of the delay; turn() then lets the event loop carry the new search to the
    // repository.
    debounce->fire();
    turn();
    ASSERT_EQ(fake->membersCalls.calls(), 2);
    EXPECT_EQ(searchOf(1), QStringLiteral("anne"));
    // The rows stay until the new first page lands.
    EXPECT_EQ(vm->state(), MembersViewModel::State::Rows);
    EXPECT_EQ(vm->rowModel().count(), 3);
    fake->membersCalls.release(1, rows(1, 0, 0));
    EXPECT_EQ(vm->state(), MembersViewModel::State::Empty);
    EXPECT_EQ(vm->emptyTitle(), QStringLiteral("No one matches \u201Canne\u201D"));
    EXPECT_EQ(vm->emptyMessage(), QStringLiteral("Try another name, member number or phone number."));

    // The clear button hides at once and, after the delay, reloads without a search.
    vm->clearSearch();
    EXPECT_FALSE(vm->showClear());
    EXPECT_EQ(vm->searchText(), QString());
    // The text is already gone, but the reload waits for the delay just as typing does.
    EXPECT_EQ(fake->membersCalls.calls(), 2);
    debounce->fire();
    turn();
    ASSERT_EQ(fake->membersCalls.calls(), 3);
    // A cleared search is sent as no value, not as an empty string, and the filter stays as it
    // was.
    EXPECT_EQ(searchOf(2), std::nullopt);
    EXPECT_EQ(std::get<0>(fake->membersCalls.args(2)), QStringLiteral("active"));
}

// A new search or filter shows that it runs while the last rows stay; a reload of the same
// search or a further page does not.
TEST_F(MembersListTest, ANewSearchOrFilterShowsItIsSearchingUntilItAnswers)
{
    auto vm = open();
    EXPECT_FALSE(vm->searching()) << "the first page shows the skeleton";
    // Giving 30 of 40 leaves a further page for later. The calls then run: 0 first page, 1 search,
    // 2 cleared search, 3 next page, 4 refresh, 5 filter; each answer below must name its own
    // number.
    fake->membersCalls.release(0, rows(1, 30, 40));
    EXPECT_FALSE(vm->searching());

    vm->setSearchText(QStringLiteral("mar"));
    EXPECT_FALSE(vm->searching()) << "nothing runs during the debounce";
    debounce->fire();
    turn();
    EXPECT_TRUE(vm->searching());
    EXPECT_EQ(vm->state(), MembersViewModel::State::Rows);
    EXPECT_EQ(vm->rowModel().count(), 30);
    fake->membersCalls.release(1, rows(1, 0, 0));
    EXPECT_FALSE(vm->searching());
    EXPECT_EQ(vm->state(), MembersViewModel::State::Empty);

    // From the empty panel too.
    vm->setSearchText(QString());
    debounce->fire();
    turn();
    // The empty panel has no rows to keep, yet the sign must show there as well.
    EXPECT_TRUE(vm->searching());
    fake->membersCalls.release(2, rows(1, 30, 40));
    EXPECT_FALSE(vm->searching());

    // Appends to the same search, so it is not a new question and shows no sign.
    vm->loadMore();
    EXPECT_FALSE(vm->searching());
    fake->membersCalls.release(3, rows(31, 10, 40));
    vm->refresh();
    turn();
    EXPECT_FALSE(vm->searching()) << "a refresh has its own sign";
    fake->membersCalls.release(4, rows(1, 30, 40));

    // A filter is a single choice, not typing, so it is sent without firing the debouncer.
    vm->setFilter(QStringLiteral("visitors"));
    turn();
    EXPECT_TRUE(vm->searching());
    fake->membersCalls.fail(5, QStringLiteral("The church server is down."));
    // A failure is an answer too: the sign must go, or the page would seem to search on under the
    // error.
    EXPECT_FALSE(vm->searching());
    EXPECT_EQ(vm->state(), MembersViewModel::State::Error);
}

TEST_F(MembersListTest, ABlankSearchReloadsNothing)
{
    auto vm = open();
    fake->membersCalls.release(0, rows(1, 2, 2));
    // The clear button goes by the text as typed, so one space shows it. The search that results
    // equals no search, so there is nothing to load.
    vm->setSearchText(QStringLiteral(" "));
    EXPECT_TRUE(vm->showClear());
    debounce->fire();
    turn();
    EXPECT_EQ(fake->membersCalls.calls(), 1);
}

TEST_F(MembersListTest, PagingAppendsTheNextRowsWithoutResettingTheModel)
{
    auto vm = open();
    fake->membersCalls.release(0, rows(1, 30, 31));
    EXPECT_TRUE(vm->hasMore());
    EXPECT_EQ(vm->rowModel().count(), 30);

    // Connected after the first page, so that only changes caused by paging are counted. A reset
    // would make a view lose its scroll position, which is why rows have to be inserted.
    int resets = 0;
    std::vector<std::pair<int, int>> inserted;
    QObject::connect(vm->rows(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(vm->rows(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int a, int b) { inserted.emplace_back(a, b); });

    // Far from the end nothing loads; within 400 px of it the next page is asked for once.
    vm->scrolled(100, 2000);
    EXPECT_EQ(fake->membersCalls.calls(), 1);
    // 2000 - 1650 leaves 350 px, inside the limit, while the 100 above left 1900. The next call is
    // closer still at 300 px, but the page is already on its way and must not be asked for twice.
    vm->scrolled(1650, 2000);
    vm->scrolled(1700, 2000);
    ASSERT_EQ(fake->membersCalls.calls(), 2);
    // The offset is the number of rows held, so the next page starts right after them.
    EXPECT_EQ(std::get<3>(fake->membersCalls.args(1)), 30);

    fake->membersCalls.release(1, rows(31, 1, 31));
    EXPECT_EQ(resets, 0);
    // First and last index of the insertion, counted from 0: the 31st person lands in row 30.
    EXPECT_EQ(inserted, (std::vector<std::pair<int, int>>{{30, 30}}));
    EXPECT_FALSE(vm->hasMore());

    // Every row held: scrolling to the end loads nothing.
    vm->scrolled(2000, 2000);
    EXPECT_EQ(fake->membersCalls.calls(), 2);
}

TEST_F(MembersListTest, AFailedFurtherPageKeepsTheRowsAndTriesAgain)
{
    auto vm = open();
    fake->membersCalls.release(0, rows(1, 30, 45));
    vm->loadMore();
    // Only a failed first page shows the error panel; here 30 of 45 rows are still good, so they
    // stay.
    fake->membersCalls.fail(1);
    EXPECT_EQ(vm->state(), MembersViewModel::State::Rows);
    EXPECT_EQ(vm->rowModel().count(), 30);
    EXPECT_TRUE(vm->hasMore());
    vm->scrolled(1900, 2000);
    ASSERT_EQ(fake->membersCalls.calls(), 3);
    // The failed page did not move the offset, so the new attempt asks from 30 again and skips
    // nobody.
    EXPECT_EQ(std::get<3>(fake->membersCalls.args(2)), 30);
}

TEST_F(MembersListTest, ARepositoryChangeShowsTheSkeletonWhileTheCountStays)
{
    auto vm = open();
    fake->membersCalls.release(0, rows(1, 5, 5));

    // A pull-to-refresh keeps the rows.
    vm->refresh();
    EXPECT_TRUE(vm->refreshing());
    EXPECT_EQ(vm->state(), MembersViewModel::State::Rows);
    // The shorter answer replaces the rows instead of adding to them, so five people become four.
    fake->membersCalls.release(1, rows(1, 4, 4));
    EXPECT_FALSE(vm->refreshing());
    EXPECT_EQ(vm->countText(), QStringLiteral("4 people"));

    // A bump rebuilds the repository: skeleton, with the count of before.
    version.bump();
    turn();
    ASSERT_EQ(fake->membersCalls.calls(), 3);
    EXPECT_EQ(vm->state(), MembersViewModel::State::Loading);
    EXPECT_EQ(vm->countText(), QStringLiteral("4 people"));
    // The list's rows are what it shows: none under the skeleton.
    EXPECT_EQ(vm->rowModel().count(), 0);
    fake->membersCalls.release(2, rows(1, 6, 6));
    EXPECT_EQ(vm->state(), MembersViewModel::State::Rows);
    EXPECT_EQ(vm->countText(), QStringLiteral("6 people"));
    EXPECT_EQ(vm->rowModel().count(), 6);
}

TEST_F(MembersListTest, AFailedFirstPageShowsTheErrorAndRetriesWithTheSameFilter)
{
    auto vm = open();
    fake->membersCalls.release(0, rows(1, 1, 1));
    vm->setFilter(QStringLiteral("visitors"));
    EXPECT_EQ(vm->filter(), QStringLiteral("visitors"));
    fake->membersCalls.fail(1, QStringLiteral("The church server is down."));
    EXPECT_EQ(vm->state(), MembersViewModel::State::Error);
    EXPECT_EQ(vm->errorText(), QStringLiteral("The church server is down."));
    // After a failure the old count no longer fits the chosen filter, so it is blanked, unlike
    // during the reload after a bump.
    EXPECT_EQ(vm->countText(), QString());
    EXPECT_EQ(vm->rowModel().count(), 0) << "rows under the error";

    // Refresh also serves as the retry and keeps the chosen filter instead of going back to
    // active.
    vm->refresh();
    ASSERT_EQ(fake->membersCalls.calls(), 3);
    EXPECT_EQ(std::get<0>(fake->membersCalls.args(2)), QStringLiteral("visitors"));
    // No visitors: the empty texts do not depend on the filter.
    fake->membersCalls.release(2, rows(1, 0, 0));
    EXPECT_EQ(vm->emptyTitle(), QStringLiteral("No members yet"));
    EXPECT_EQ(vm->emptyMessage(), QStringLiteral("Members you add will appear here."));
}

TEST_F(MembersListTest, TheAddButtonNeedsTheRightToEditMembers)
{
    auto vm = open();
    EXPECT_FALSE(vm->canAdd());
    rights.canEditMembers = true;
    // The open list picks up the new right by itself; it is not reopened.
    permissions.invalidate();
    EXPECT_TRUE(vm->canAdd());
}

TEST(MemberTile, SubtitleAndTrailing)
{
    // The phone, type and status are optional as in the stored summary, and the pill text is empty
    // when a chevron is shown.
    struct Case {
        const char* name;
        std::optional<QString> phone;
        std::optional<QString> type;
        std::optional<QString> status;
        bool active;
        QString subtitle;
        MemberTileTrailing::Kind kind;
        QString pill;
    };
    // Being a visitor comes before the status: the inactive visitor gets the visitor pill, not one
    // for inactive. A full number is grouped, while "0722 1" does not have that form and is shown
    // as stored.
    const Case cases[] = {
        {"inactive visitor", std::nullopt, QStringLiteral("VISITOR"), QStringLiteral("INACTIVE"), false, QStringLiteral("M-1"),
         MemberTileTrailing::Kind::visitorPill, QStringLiteral("Visitor")},
        {"transferred", QStringLiteral("254722123456"), QStringLiteral("MEMBER"), QStringLiteral("TRANSFERRED"), false,
         QStringLiteral("M-1  ·  +254 722 123 456"), MemberTileTrailing::Kind::statusPill, QStringLiteral("Transferred")},
        {"active", QStringLiteral("0722 1"), QStringLiteral("MEMBER"), QStringLiteral("ACTIVE"), true, QStringLiteral("M-1  ·  0722 1"),
         MemberTileTrailing::Kind::chevron, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemberSummary m = person(1);
        m.phone = c.phone;
        m.membershipType = c.type;
        m.status = c.status;
        m.isActiveMember = c.active;
        EXPECT_EQ(MemberRowsModel::subtitle(m, MemberRowsModel::Style::registerRow), c.subtitle);
        const MemberTileTrailing t = MemberRowsModel::trailing(m);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.text, c.pill);
    }
    MemberSummary visitor = person(1);
    visitor.membershipType = QStringLiteral("VISITOR");
    // Written as alpha, red, green, blue, so the leading FF means fully opaque.
    EXPECT_EQ(MemberRowsModel::trailing(visitor).color, QStringLiteral("#FFD78521"));
}

}  // namespace

// As QML makes it: nothing is asked before the context arrives, then the list loads and the
// add button follows the rights it was handed.
TEST_F(MembersListTest, AQmlMadeListStartsOnTheContextItIsHanded)
{
    // Set before the view model exists, so the right can reach it only through the context.
    rights.canEditMembers = true;
    MembersViewModel vm;
    // Has to listen before the context is set, as the signal is sent while it is taken over.
    QSignalSpy rightsSeen(&vm, &MembersViewModel::rightsChanged);
    EXPECT_FALSE(vm.canAdd());
    EXPECT_EQ(fake->membersCalls.calls(), 0);

    MembersContextHolder holder(MembersContext{.list = listContext()});
    vm.setContextHolder(&holder);
    EXPECT_GE(rightsSeen.count(), 1);  // a page that read canAdd before reads it again
    EXPECT_TRUE(vm.canAdd());
    ASSERT_EQ(fake->membersCalls.calls(), 1);
    fake->membersCalls.release(0, rows(1, 2, 2));
    EXPECT_EQ(vm.state(), MembersViewModel::State::Rows);

    // A second context is ignored: the list stays on the first holder and makes no second
    // debouncer.
    MembersContextHolder another(MembersContext{.list = listContext()});
    vm.setContextHolder(&another);
    EXPECT_EQ(vm.contextHolder(), &holder);
    EXPECT_EQ(delays.size(), 1u);  // one debounce, from the first context
}
