/*
 * Checks how gifts are grouped by day and how the contributions tab drives the list behind it. The
 * first two tests need no church: they pass hand-made rows through groupContributionsByDay and
 * feed the result to ContributionGroupsModel, watching which signals it sends. The rest build a
 * ContributionsViewModel over the fixture's demo church, with debouncers that run only when the
 * test fires them. The list controller belongs to the scope and outlives each tab, so the tests
 * act on the tab and then read the controller's generation, search and items to see what was
 * really asked.
 */
#include "ui/features/giving/contributions_view_model.h"

#include "data/repositories/church_repository.h"

#include "giving_fixture.h"
#include "support/manual_debouncer.h"

#include <QSignalSpy>

namespace {

// Builds a summary with the fields these tests vary. The number follows from the id, so id 3 gives
// CN-3, and the currency is KES unless a test passes another.
ContributionSummary row(qint64 id, QDateTime date, QString status, double amount, QString currency = QStringLiteral("KES"))
{
    ContributionSummary c;
    c.id = id;
    c.number = QStringLiteral("CN-%1").arg(id);
    c.date = std::move(date);
    c.funds = QStringLiteral("TITHE");
    c.statusKind = std::move(status);
    c.amount = amount;
    c.currency = std::move(currency);
    return c;
}

// A Wednesday. The labels expected below depend on it: three days back is Sunday 13 December, and
// forty days back is Friday 6 November.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));

// Counts back in calendar days and then sets the hour, so the time of day in kNow plays no part.
// With the default hour, daysAgo(1) is 15 December at 09:00.
QDateTime daysAgo(int days, int hour = 9)
{
    return QDateTime(kNow.date().addDays(-days), QTime(hour, 0));
}

TEST(ContributionDayGroups, FollowTheRowsOrderAndSumOnlyPostedRows)
{
    using namespace ContributionStatusKind;
    const QList<ContributionSummary> rows = {
        row(1, daysAgo(0, 9), posted, 1000),
        row(2, daysAgo(0, 8), draft, 500),
        row(3, daysAgo(1), posted, 200, QStringLiteral("USD")),
        row(4, daysAgo(1), posted, 300),  // another currency adds as a plain number
        row(5, daysAgo(3), voided, 900),
        row(6, daysAgo(3), refunded, 100),
        row(7, daysAgo(40), draft, 50),
        row(8, daysAgo(0, 7), posted, 1.5),  // back to today: joins the first group
        row(9, QDateTime(QDate(2025, 3, 4), QTime(9, 0)), posted, 10),
    };
    const QList<ContributionDayGroup> groups = groupContributionsByDay(rows, kNow);
    // The totals follow from the rows above. Today is 1000 + 1.5, as its draft of 500 is left out.
    // Yesterday is 200 + 300 under USD, the currency of that group's first row. A day in another
    // year is labelled with its year instead of its weekday.
    const struct {
        const char* label;
        int rows;
        const char* total;
    } expected[] = {
        {"Today", 3, "KES 1,001.50"},
        {"Yesterday", 2, "USD 500"},
        {"Sunday", 2, "KES 0"},  // voided and refunded count nothing
        {"Fri, 6 Nov", 1, "KES 0"},
        {"4 Mar 2025", 1, "KES 10"},
    };
    // Stops the test on a wrong count, because the loop below indexes groups by the expected
    // position.
    ASSERT_EQ(groups.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(groups[i].label, QLatin1String(expected[i].label)) << i;
        EXPECT_EQ(groups[i].rows.size(), expected[i].rows) << i;
        EXPECT_EQ(groups[i].total(), QLatin1String(expected[i].total)) << i;
    }
    EXPECT_EQ(groups[0].rows.last().id, 8) << "rows keep their arrival order inside a group";
}

TEST(ContributionDayGroups, TheModelAppliesAFurtherPageWithoutAReset)
{
    using namespace ContributionStatusKind;
    // The first page gives two groups, today and yesterday. The rows added later extend yesterday
    // and bring two older days, so one update has to both change a group and insert new ones.
    QList<ContributionSummary> rows = {row(1, daysAgo(0), posted, 10), row(2, daysAgo(1), posted, 20)};
    ContributionGroupsModel model;
    model.setGroups(groupContributionsByDay(rows, kNow));
    ASSERT_EQ(model.rowCount(), 2);

    // The spies are attached after the first setGroups, so they count only what the second one
    // sends.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    rows << row(3, daysAgo(1, 7), posted, 5) << row(4, daysAgo(2), draft, 1) << row(5, daysAgo(3), posted, 2);
    model.setGroups(groupContributionsByDay(rows, kNow));

    EXPECT_EQ(resets.size(), 0);
    ASSERT_EQ(changes.size(), 1) << "only yesterday's group changed";
    // The first argument of dataChanged is the top left index, here row 1, which is yesterday.
    EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 1);
    ASSERT_EQ(inserts.size(), 1);
    // rowsInserted carries the parent, the first row and the last row. Both new days must arrive
    // as one range, 2 to 3.
    EXPECT_EQ(inserts[0][1].toInt(), 2);
    EXPECT_EQ(inserts[0][2].toInt(), 3);
    // 20 from the first page and 5 from the further one. The draft of 1 lies in another group.
    EXPECT_EQ(model.totalAt(1), QStringLiteral("KES 25"));
    EXPECT_EQ(model.rowsAt(1).size(), 2);
    EXPECT_EQ(model.data(model.index(3), ContributionGroupsModel::EntranceRole).toInt(), 3);

    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
    // Only today's row is left, so the three groups after it must go in a single removal, again
    // without a reset.
    model.setGroups(groupContributionsByDay(rows.mid(0, 1), kNow));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(removes.size(), 1);
    EXPECT_EQ(resets.size(), 0);
}

class ContributionsTabTest : public GivingTest {
protected:
    // The debouncer factory has to be in the context before the view model is built from it.
    // Settling the list afterwards lets a test start from loaded rows instead of the loading
    // state.
    std::unique_ptr<ContributionsViewModel> makeTab()
    {
        GivingContext context = giving();
        context.debouncers = debouncers.factory();
        auto tab = std::make_unique<ContributionsViewModel>(std::move(context));
        settle(list());
        return tab;
    }
    // The same controller for every tab made within one test, which is why its search and filter
    // survive a tab.
    ContributionsController& list() { return scope->contributionsControllerProvider(); }

    ManualDebouncers debouncers;
};

TEST_F(ContributionsTabTest, ABurstOfTypingSearchesOnceAndATrailingBlankNotAgain)
{
    auto tab = makeTab();
    ASSERT_EQ(tab->state(), ContributionsViewModel::State::List);
    EXPECT_EQ(debouncers.last().delay(), std::chrono::milliseconds(350));
    // The generation is used as a count of reloads: it grows when the list is asked afresh and
    // stays put otherwise.
    const quint64 before = list().generation();

    tab->setSearchText(QStringLiteral("C"));
    tab->setSearchText(QStringLiteral("CN"));
    tab->setSearchText(QStringLiteral("CN-"));
    EXPECT_EQ(list().generation(), before) << "nothing is asked while typing";
    // The first fire runs the one pending call and returns true. The second finds nothing left
    // from the three keystrokes and returns false.
    ASSERT_TRUE(debouncers.last().fire());
    EXPECT_FALSE(debouncers.last().fire()) << "one search for the burst";
    settle(list());
    EXPECT_EQ(list().search(), QStringLiteral("CN-"));
    const quint64 searched = list().generation();
    EXPECT_GT(searched, before);

    tab->setSearchText(QStringLiteral("CN- "));
    ASSERT_TRUE(debouncers.last().fire());
    // Turns the event loop briefly, so that a reload started by mistake has a chance to show
    // before the generation is compared.
    spin();
    EXPECT_EQ(list().generation(), searched) << "the trimmed text is the same: no reload";
}

// While a new search or filter runs, the tab says so over the last rows; once its first
// rows come, the list is told to show them from its top. A further page or a reload of the
// same search is neither.
TEST_F(ContributionsTabTest, ANewSearchOrFilterSearchesThenShowsItsFirstRows)
{
    auto tab = makeTab();
    QSignalSpy firstRows(tab.get(), &ContributionsViewModel::firstRowsShown);
    QSignalSpy changes(tab.get(), &ContributionsViewModel::stateChanged);
    EXPECT_FALSE(tab->searching());

    tab->setSearchText(QStringLiteral("kamau"));
    ASSERT_TRUE(debouncers.last().fire());
    // Read with no turn of the loop after the fire: the demo church has not answered yet, so the
    // searching state can be seen.
    ASSERT_TRUE(list().state().isLoading());
    EXPECT_TRUE(tab->searching());
    EXPECT_EQ(tab->state(), ContributionsViewModel::State::List) << "the last rows stay while it runs";
    EXPECT_GT(changes.size(), 0);
    settle(list());
    EXPECT_FALSE(tab->searching());
    EXPECT_EQ(firstRows.size(), 1);

    const qsizetype loaded = list().state().value().items.size();
    tab->loadMore();
    EXPECT_FALSE(tab->searching());
    // The search may fit on one page, and then loadMore has nothing to fetch and waiting for more
    // rows would time out.
    if (tab->hasMore()) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return list().state().value().items.size() > loaded; }, 5000));
    }
    tab->refresh();
    // The list is loading here just as in a search, so searching() must tell the two apart and
    // cannot simply mirror isLoading().
    EXPECT_TRUE(list().state().isLoading());
    EXPECT_FALSE(tab->searching()) << "a refresh has its own sign";
    settle(list());
    EXPECT_EQ(firstRows.size(), 1) << "neither a further page nor a refresh goes to the top";

    tab->chooseFilter(QStringLiteral("posted"));
    EXPECT_TRUE(tab->searching());
    settle(list());
    EXPECT_FALSE(tab->searching());
    EXPECT_EQ(firstRows.size(), 2);

    // An answer of no rows shows the empty panel; the next search's rows come from the top.
    tab->setSearchText(QStringLiteral("zzz-no-such-gift"));
    debouncers.last().fire();
    settle(list());
    EXPECT_EQ(tab->state(), ContributionsViewModel::State::Empty);
    // The count stays at 2 because an empty answer has no first rows to show. Clearing the text
    // then brings rows again and makes it 3.
    EXPECT_EQ(firstRows.size(), 2);
    tab->setSearchText(QString());
    debouncers.last().fire();
    EXPECT_TRUE(tab->searching());
    settle(list());
    EXPECT_EQ(tab->state(), ContributionsViewModel::State::List);
    EXPECT_EQ(firstRows.size(), 3);
}

TEST_F(ContributionsTabTest, TheBoxStartsEmptyWhenTheTabIsMadeAnewWhileTheListKeepsItsSearch)
{
    auto tab = makeTab();
    tab->setSearchText(QStringLiteral("zzz-no-such-gift"));
    debouncers.last().fire();
    settle(list());
    EXPECT_EQ(tab->state(), ContributionsViewModel::State::Empty);
    // The first tab is gone before the next is made, so whatever the second one shows comes from
    // the controller.
    tab.reset();

    auto again = makeTab();
    EXPECT_EQ(again->searchText(), QString());
    EXPECT_EQ(list().search(), QStringLiteral("zzz-no-such-gift"));
    EXPECT_EQ(again->state(), ContributionsViewModel::State::Empty);
}

TEST_F(ContributionsTabTest, TheChipOfTheFilterIsSelectedAndTappingItAgainDoesNotReload)
{
    auto tab = makeTab();
    // Reads the chips anew on each call and returns every selected key, so a comparison with one
    // key also fails when two chips or none are selected.
    const auto selected = [&] {
        QStringList keys;
        for (const QVariant& chip : tab->chips()) {
            if (chip.toMap().value("selected").toBool())
                keys << chip.toMap().value("key").toString();
        }
        return keys;
    };
    QStringList labels;
    for (const QVariant& chip : tab->chips())
        labels << chip.toMap().value("label").toString();
    EXPECT_EQ(labels, (QStringList{"All", "Posted", "Drafts", "Voided"}));
    EXPECT_EQ(selected(), QStringList{"all"});

    tab->chooseFilter(QStringLiteral("draft"));
    settle(list());
    EXPECT_EQ(selected(), QStringList{"draft"});
    const quint64 loaded = list().generation();
    for (const ContributionSummary& c : list().state().value().items)
        EXPECT_TRUE(c.isDraft());
    tab->chooseFilter(QStringLiteral("draft"));
    // Gives an unwanted reload time to start before the generation is compared.
    spin();
    EXPECT_EQ(list().generation(), loaded);

    tab->chooseFilter(QStringLiteral("voided"));
    settle(list());
    for (const ContributionSummary& c : list().state().value().items)
        EXPECT_TRUE(c.isReversed()) << "voided also lists refunded gifts";
}

TEST_F(ContributionsTabTest, ScrollingNearTheEndLoadsPagesUntilTheLastOneThenNothingMore)
{
    auto tab = makeTab();
    const auto loaded = [&] { return list().state().value().items.size(); };
    ASSERT_TRUE(tab->hasMore()) << "the demo church has more than one page of gifts";
    // One page holds 30 gifts.
    ASSERT_EQ(loaded(), 30);

    // Position 100 of 1000 leaves 900 to go, beyond the 400 at which a page is fetched. Position
    // 601 leaves 399 and fetches one.
    tab->scrolled(100, 1000);  // far from the end
    spin();
    EXPECT_EQ(loaded(), 30);
    tab->scrolled(601, 1000);  // within 400 of it
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded() > 30; }, 5000));

    // The bound of 200 ends the loop should hasMore() never turn false; the assertion after it
    // then fails.
    for (int i = 0; i < 200 && tab->hasMore(); ++i) {
        tab->loadMore();
        const qsizetype before = loaded();
        // The wait ends when rows have arrived or when no page is being loaded any more, so a call
        // that fetched nothing does not hold the test for five seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded() > before || !list().state().value().loadingMore; }, 5000)) << "page " << i;
    }
    ASSERT_FALSE(tab->hasMore());
    EXPECT_EQ(loaded(), list().state().value().total);
    const quint64 generation = list().generation();
    const qsizetype groups = tab->groups()->rowCount();
    // The very end of the list, where a page would be fetched if one were left. Items, generation
    // and groups must all stay as they were.
    tab->scrolled(1000, 1000);
    spin();
    EXPECT_EQ(loaded(), list().state().value().total);
    EXPECT_EQ(list().generation(), generation);
    EXPECT_EQ(tab->groups()->rowCount(), groups);
}

}  // namespace
