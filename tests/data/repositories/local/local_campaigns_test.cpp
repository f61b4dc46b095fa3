/*
 * Runs the campaign and pledge calls of the local repository on a church file and checks both what
 * they return and what the rows then hold. The fixture looks up the ids it needs, and its helpers
 * build valid input, store it, read it back and pay pledges with gifts. Refusals are compared as a
 * message with a status. The clock starts on 15 March 2026 and moves only when a test advances it.
 * The last test records the SQL the repository runs and reads its query plans.
 */
#include "local_repo_fixture.h"
#include "support/local_day.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <sqlite3.h>

namespace {

using CampaignRefusal = std::pair<QString, std::optional<int>>;

class LocalCampaignsTest : public LocalRepoTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the lookups and the two new members below work on its
        // store.
        LocalRepoTest::SetUp();
        building = lookupId("fund", "006");
        tithe = lookupId("fund", "001");
        cash = lookupId("payment_method", "001");
        weekly = lookupId("frequency", "WEEKLY");
        oneOff = lookupId("frequency", "ONCE");
        activeStatus = lookupId("pledge_status", "ACTIVE");
        cancelled = lookupId("pledge_status", "CANCELLED");
        fulfilled = lookupId("pledge_status", "FULFILLED");
        ann = addMember("ANN", "NJERI");
        ben = addMember("BEN", "OMONDI");
    }

    // Valid as it stands, with the dates spanning 2026, so a test changes just the value it is
    // about.
    NewCampaign campaign(const char* name = "Building Fund", double goal = 1000.0) const
    {
        return NewCampaign{.name = QString::fromLatin1(name),
                           .fund = LookupItem{.id = building, .code = QStringLiteral("006"), .name = QStringLiteral("BUILDING FUND")},
                           .goal = goal,
                           .startDate = day(2026, 1, 1),
                           .endDate = day(2026, 12, 31)};
    }

    // Creates the campaign and finds it again by the name as it should be stored: "  building fund
    // " is looked for as BUILDING FUND. The search goes through campaigns(), so it also depends on
    // the campaign being listed as active.
    Campaign created(const NewCampaign& c) const
    {
        runTask(repo->createCampaign(c));
        return byName(c.name.trimmed().toUpper());
    }
    Campaign byName(const QString& name) const
    {
        for (const Campaign& c : runTask(repo->campaigns())) {
            if (c.name == name)
                return c;
        }
        // A missing campaign is recorded as a failure and an empty one returned, so the test
        // carries on and its later checks may fail as a result.
        ADD_FAILURE() << "no campaign " << name.toStdString();
        return {};
    }

    // Fills in the campaign, member and amount only. Status, frequency, notes and end date stay
    // unset, which lets tests see what the repository puts in their place.
    NewPledge pledgeOf(const Campaign& c, qint64 member, double amount) const
    {
        NewPledge p;
        p.campaign = c;
        p.member.id = member;
        p.amount = amount;
        return p;
    }
    // The member's pledges as the profile shows them.
    QList<Pledge> pledges(qint64 member) const { return runTask(repo->member(member)).pledges; }
    // Returns the first pledge on the member's profile. That is surely the new one only when the
    // member had none before, so tests that pledge repeatedly clear the table first.
    Pledge pledged(const Campaign& c, qint64 member, double amount) const
    {
        runTask(repo->createPledge(pledgeOf(c, member, amount)));
        return pledges(member).first();
    }

    // A gift whose one line pays the pledge.
    qint64 pay(const Pledge& p, qint64 member, double amount, bool post = true) const
    {
        LocalChurchRepository::ContributionInput input;
        input.date = day(2026, 3, 1);
        input.memberId = member;
        input.paymentMethodId = cash;
        // With post false the gift stays a draft: the paid figures leave it out, but it still
        // stands in the way of deleting the pledge.
        input.post = post;
        input.lines = {{.amount = amount, .fundId = building, .pledgeId = p.id}};
        return runTask(repo->insertContribution(input));
    }

    // Reads the stored value itself rather than what the repository makes of it, so dates come
    // back as text such as 2026-01-01. The column name is put straight into the SQL and must be a
    // real column.
    QVariant campaignColumn(qint64 id, const char* name) const
    {
        return value("SELECT " + std::string(name) + " FROM campaigns WHERE id = " + std::to_string(id));
    }
    QVariant pledgeColumn(qint64 id, const char* name) const { return value("SELECT " + std::string(name) + " FROM pledges WHERE id = " + std::to_string(id)); }

    qint64 building = 0, tithe = 0, cash = 0, weekly = 0, oneOff = 0, activeStatus = 0, cancelled = 0, fulfilled = 0, ann = 0, ben = 0;
};

TEST_F(LocalCampaignsTest, CreateStoresTheCampaignInCapitals)
{
    NewCampaign c = campaign("  building fund ");
    c.description = QStringLiteral("  New roof and walls ");
    const Campaign stored = created(c);
    EXPECT_EQ(stored.name, "BUILDING FUND");
    EXPECT_EQ(stored.fund, QStringLiteral("BUILDING FUND"));
    EXPECT_EQ(stored.goal, 1000.0);
    EXPECT_EQ(stored.startDate, day(2026, 1, 1));
    EXPECT_EQ(stored.endDate, day(2026, 12, 31));
    EXPECT_EQ(stored.description, QStringLiteral("New roof and walls"));
    EXPECT_EQ(campaignColumn(stored.id, "start_date"), "2026-01-01");
    EXPECT_EQ(campaignColumn(stored.id, "is_active").toInt(), 1);
    EXPECT_EQ(campaignColumn(stored.id, "sync_id").toString().size(), 36);
    // A new row carries one moment in both stamps, so a later difference between them means the
    // row was changed.
    EXPECT_EQ(campaignColumn(stored.id, "created_at"), campaignColumn(stored.id, "updated_at"));

    // An end date may be missing, and a description of spaces alone is stored as none.
    NewCampaign open = campaign("Open ended", 250.5);
    open.endDate.reset();
    open.description = QStringLiteral("   ");
    const Campaign openEnded = created(open);
    EXPECT_EQ(openEnded.endDate, std::nullopt);
    EXPECT_EQ(openEnded.description, std::nullopt);
    EXPECT_EQ(campaignColumn(openEnded.id, "goal").toDouble(), 250.5);
}

TEST_F(LocalCampaignsTest, CampaignChecksComeInOrderAtCreateAndUpdate)
{
    const Campaign existing = created(campaign());
    created(campaign("Missions"));
    // Written by SQL because it has to be inactive from the start: names of campaigns no longer
    // listed must still count as taken.
    exec("INSERT INTO campaigns (name, goal, is_active, sync_id) VALUES ('OLD ROOF', 500, 0, 'old')");
    const char* nameText = "Enter the campaign name.";
    const char* goalText = "Goal must be greater than zero.";
    const char* endText = "End date cannot be before the start date.";
    const char* duplicate = "A campaign with this name already exists.";
    struct Case {
        const char* what;
        std::function<void(NewCampaign&)> change;
        const char* atCreate;
        // Null where an update is not refused: a campaign may keep its own name in other letters,
        // though creating a second one with it is a duplicate.
        const char* atUpdate;
    };
    // The first two cases break two rules at once to fix the order: the name is checked before the
    // goal, and the goal before the dates.
    const Case cases[] = {
        {"blank name with a zero goal",
         [](NewCampaign& c) {
             c.name = QStringLiteral("  ");
             c.goal = 0;
         },
         nameText, nameText},
        {"zero goal with the end before the start",
         [](NewCampaign& c) {
             c.goal = 0;
             c.endDate = day(2025, 12, 31);
         },
         goalText, goalText},
        {"negative goal", [](NewCampaign& c) { c.goal = -5; }, goalText, goalText},
        {"end the day before the start", [](NewCampaign& c) { c.endDate = day(2025, 12, 31); }, endText, endText},
        {"the same name in other letters", [](NewCampaign& c) { c.name = QStringLiteral(" Building fund "); }, duplicate, nullptr},
        {"another campaign's name", [](NewCampaign& c) { c.name = QStringLiteral("missions"); }, duplicate, duplicate},
        {"an inactive campaign's name", [](NewCampaign& c) { c.name = QStringLiteral("Old Roof"); }, duplicate, duplicate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh input for each case, so one case's change does not carry over into the next.
        NewCampaign input = campaign();
        c.change(input);
        EXPECT_EQ(refusal([&] { runTask(repo->createCampaign(input)); }), (CampaignRefusal{c.atCreate, 400}));
        if (c.atUpdate) {
            EXPECT_EQ(refusal([&] { runTask(repo->updateCampaign(existing, input)); }), (CampaignRefusal{c.atUpdate, 400}));
        }
    }
    // The three rows are those made at the top, so no refused create left a row behind.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM campaigns"), 3);
    EXPECT_EQ(campaignColumn(existing.id, "updated_at"), campaignColumn(existing.id, "created_at"));

    // Ending on the start day is fine.
    NewCampaign sameDay = campaign("One day");
    sameDay.endDate = sameDay.startDate;
    EXPECT_NO_THROW(runTask(repo->createCampaign(sameDay)));
}

TEST_F(LocalCampaignsTest, UpdateReplacesValuesAndKeepsTheActiveFlag)
{
    const Campaign existing = created(campaign());
    // Moves to 16 March, so that the stamp of the update can be told from that of the creation.
    clock->advanceDays(1);
    // The campaign's own name in other letters, which must not count as a duplicate of itself.
    NewCampaign change = campaign(" building FUND ", 5000);
    // Only the id is given, so the name TITHE seen below has to come from the stored fund.
    change.fund = LookupItem{.id = tithe};
    change.endDate.reset();
    runTask(repo->updateCampaign(existing, change));
    const Campaign updated = byName(QStringLiteral("BUILDING FUND"));
    EXPECT_EQ(updated.id, existing.id);
    EXPECT_EQ(updated.goal, 5000.0);
    EXPECT_EQ(updated.fund, QStringLiteral("TITHE"));
    EXPECT_EQ(updated.endDate, std::nullopt);
    EXPECT_EQ(campaignColumn(existing.id, "updated_at").toString().left(10), "2026-03-16");
    EXPECT_NE(campaignColumn(existing.id, "updated_at"), campaignColumn(existing.id, "created_at"));

    // An ended campaign stays ended through a change.
    exec("UPDATE campaigns SET is_active = 0");
    runTask(repo->updateCampaign(existing, campaign("Renamed")));
    EXPECT_EQ(campaignColumn(existing.id, "is_active").toInt(), 0);
    EXPECT_EQ(campaignColumn(existing.id, "name"), "RENAMED");

    // The row is found by id: with 9999 the update is refused, though every other value is that of
    // a campaign that exists.
    Campaign gone = existing;
    gone.id = 9999;
    EXPECT_EQ(refusal([&] { runTask(repo->updateCampaign(gone, campaign("Other"))); }), (CampaignRefusal{"Campaign not found.", 404}));
}

TEST_F(LocalCampaignsTest, ListShowsActiveCampaignsByStartWithTheirProgress)
{
    // Made first but starting a month after Roof, so the list cannot pass by following the order
    // of creation.
    NewCampaign later = campaign("Later");
    later.startDate = day(2026, 2, 1);
    created(later);
    const Campaign roof = created(campaign("Roof"));
    exec("INSERT INTO campaigns (name, goal, is_active, sync_id) VALUES ('ENDED', 100, 0, 'e1')");
    exec("INSERT INTO campaigns (name, goal, start_date, is_active, sync_id) VALUES ('NO GOAL', 0, NULL, 1, 'e2')");

    // Pledged and pledgers count every status; received counts posted lines only.
    const Pledge a = pledged(roof, ann, 1000);
    // Ben's pledge is cancelled below and his gift stays a draft, so the pledge must still count
    // as pledged while the gift must not count as received.
    const Pledge b = pledged(roof, ben, 300);
    runTask(repo->createPledge(pledgeOf(roof, ann, 200)));
    exec("UPDATE pledges SET status_id = " + std::to_string(cancelled) + " WHERE id = " + std::to_string(b.id));
    pay(a, ann, 1200);
    pay(a, ann, 300);
    pay(b, ben, 50, false);

    QStringList order;
    const QList<Campaign> all = runTask(repo->campaigns());
    for (const Campaign& c : all)
        order << c.name;
    EXPECT_EQ(order, (QStringList{"NO GOAL", "ROOF", "LATER"}));  // a missing start date sorts first

    // Pledged is 1000 + 300 + 200 = 1500, with the cancelled 300 included. Ann has two pledges but
    // is one pledger, so there are 2. Received is 1200 + 300 = 1500 without the draft of 50, and
    // 1500 against the goal of 1000 is 150 percent.
    const Campaign progress = byName(QStringLiteral("ROOF"));
    EXPECT_DOUBLE_EQ(progress.pledged, 1500.0);
    EXPECT_EQ(progress.pledgers, 2);
    EXPECT_DOUBLE_EQ(progress.received, 1500.0);
    EXPECT_DOUBLE_EQ(progress.percent, 150.0);  // not capped

    // A goal of 0 gives 0 percent instead of a division by zero. The missing start date is shown
    // as today, yet the order above uses the stored null: sorted as 15 March, this campaign would
    // come last.
    const Campaign noGoal = byName(QStringLiteral("NO GOAL"));
    EXPECT_EQ(noGoal.percent, 0.0);
    EXPECT_EQ(noGoal.pledged, 0.0);
    EXPECT_EQ(noGoal.pledgers, 0);
    EXPECT_EQ(noGoal.startDate, day(2026, 3, 15));  // today
    EXPECT_EQ(noGoal.fund, std::nullopt);
}

TEST_F(LocalCampaignsTest, DeleteIsRefusedWhileTheCampaignHasPledges)
{
    const Campaign roof = created(campaign("Roof"));
    pledged(roof, ann, 100);
    pledged(roof, ben, 100);
    // Cancelled pledges hold the campaign back just as active ones do, so the message still counts
    // 2.
    exec("UPDATE pledges SET status_id = " + std::to_string(cancelled));
    EXPECT_EQ(refusal([&] { runTask(repo->deleteCampaign(roof)); }),
              (CampaignRefusal{"ROOF has 2 pledge(s), so it cannot be deleted. Delete the pledges first or end the campaign.", 400}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM campaigns"), 1);

    // Only the second of these is marked as synced. Both rows go, but just the synced one leaves
    // an entry in deletions, under its sync_id.
    const Campaign local = created(campaign("Local"));
    const Campaign synced = created(campaign("Synced"));
    exec("UPDATE campaigns SET synced_at = '2026-03-01T00:00:00.000Z' WHERE id = " + std::to_string(synced.id));
    // Read before the delete, as the row is gone afterwards.
    const QVariant syncedId = campaignColumn(synced.id, "sync_id");
    runTask(repo->deleteCampaign(local));
    runTask(repo->deleteCampaign(synced));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM campaigns"), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM deletions"), 1);
    EXPECT_EQ(value("SELECT sync_id FROM deletions WHERE entity = 'campaigns'"), syncedId);
    // Already gone: nothing to do.
    EXPECT_NO_THROW(runTask(repo->deleteCampaign(local)));
}

TEST_F(LocalCampaignsTest, NewPledgeIsNumberedDatedTodayAndActive)
{
    const Campaign roof = created(campaign("Roof"));
    NewPledge p = pledgeOf(roof, ann, 1500);
    p.status = LookupItem{.id = cancelled, .code = QStringLiteral("CANCELLED")};  // not used for a new pledge
    p.notes = QStringLiteral("  monthly from April ");
    p.endDate = day(2026, 12, 1);
    runTask(repo->createPledge(p));
    // The create call's result is not used here, so the newest row is found by its highest id.
    const qint64 id = value("SELECT MAX(id) FROM pledges").toLongLong();
    EXPECT_EQ(pledgeColumn(id, "number"), "APP-PLG/2026/000001");
    EXPECT_EQ(pledgeColumn(id, "campaign_id").toLongLong(), roof.id);
    EXPECT_EQ(pledgeColumn(id, "member_id").toLongLong(), ann);
    // Both dates come from the clock. The start is the day of pledging, not the campaign's own
    // start on 1 January.
    EXPECT_EQ(pledgeColumn(id, "pledge_date"), "2026-03-15");
    EXPECT_EQ(pledgeColumn(id, "start_date"), "2026-03-15");
    EXPECT_EQ(pledgeColumn(id, "end_date"), "2026-12-01");
    EXPECT_EQ(pledgeColumn(id, "status_id").toLongLong(), activeStatus);
    EXPECT_EQ(pledgeColumn(id, "frequency_id").toLongLong(), oneOff);  // the default frequency
    EXPECT_EQ(pledgeColumn(id, "notes"), "monthly from April");
    EXPECT_EQ(pledgeColumn(id, "created_at"), pledgeColumn(id, "updated_at"));

    // The same input again with a frequency chosen and blank notes: the choice is kept, the blank
    // is stored as null and the number counts on to 000002.
    p.frequency = LookupItem{.id = weekly};
    p.notes = QStringLiteral(" ");
    runTask(repo->createPledge(p));
    const qint64 second = value("SELECT MAX(id) FROM pledges").toLongLong();
    EXPECT_EQ(pledgeColumn(second, "number"), "APP-PLG/2026/000002");
    EXPECT_EQ(pledgeColumn(second, "frequency_id").toLongLong(), weekly);
    EXPECT_EQ(pledgeColumn(second, "notes"), QVariant());

    const Pledge shown = pledges(ann).first();
    EXPECT_EQ(shown.campaign, "ROOF");
    EXPECT_EQ(shown.status, QStringLiteral("ACTIVE"));
    EXPECT_EQ(shown.pledged, 1500.0);
    EXPECT_EQ(shown.balance, 1500.0);
    EXPECT_EQ(shown.endDate, day(2026, 12, 1));

    for (const double amount : {0.0, -1.0}) {
        EXPECT_EQ(refusal([&] { runTask(repo->createPledge(pledgeOf(roof, ann, amount))); }), (CampaignRefusal{"Enter the pledged amount.", 400}));
    }
    EXPECT_EQ(rows("SELECT COUNT(*) FROM pledges"), 2);

    // A campaign or member that does not exist is refused by the file, as a failure to save.
    Campaign gone = roof;
    // An unknown campaign gets no message of its own. The insert itself fails, so the refusal
    // carries the general text and no status, unlike the 404 of an update.
    gone.id = 9999;
    const CampaignRefusal refused = refusal([&] { runTask(repo->createPledge(pledgeOf(gone, ann, 10))); });
    EXPECT_EQ(refused, (CampaignRefusal{LocalStoreText::notSaved, std::nullopt}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM pledges"), 2);
}

TEST_F(LocalCampaignsTest, UpdatePledgeChangesTermsButNotWhoOrWhere)
{
    const Campaign roof = created(campaign("Roof"));
    NewPledge first = pledgeOf(roof, ann, 1000);
    // A frequency is set here so that the update below has something to clear.
    first.frequency = LookupItem{.id = weekly};
    runTask(repo->createPledge(first));
    const Pledge existing = pledges(ann).first();
    const QVariant number = pledgeColumn(existing.id, "number");

    // From 15 to 18 March: the update stamp must move while the pledge date stays on the 15th.
    clock->advanceDays(3);
    // The edit form sends placeholders of id 0 for campaign and member.
    NewPledge change;
    // Only the amount, notes and end date are filled in. The missing values are not treated alike:
    // no frequency clears the stored one, while no status keeps it, and campaign and member are
    // left alone.
    change.amount = 1200;
    change.notes = QStringLiteral(" raised ");
    change.endDate = day(2026, 6, 30);
    runTask(repo->updatePledge(existing, change));
    EXPECT_EQ(pledgeColumn(existing.id, "amount").toDouble(), 1200.0);
    EXPECT_EQ(pledgeColumn(existing.id, "frequency_id"), QVariant());  // none chosen clears it
    EXPECT_EQ(pledgeColumn(existing.id, "status_id").toLongLong(), activeStatus);  // none given keeps it
    EXPECT_EQ(pledgeColumn(existing.id, "notes"), "raised");
    EXPECT_EQ(pledgeColumn(existing.id, "end_date"), "2026-06-30");
    EXPECT_EQ(pledgeColumn(existing.id, "campaign_id").toLongLong(), roof.id);
    EXPECT_EQ(pledgeColumn(existing.id, "member_id").toLongLong(), ann);
    EXPECT_EQ(pledgeColumn(existing.id, "number"), number);
    EXPECT_EQ(pledgeColumn(existing.id, "pledge_date"), "2026-03-15");
    EXPECT_EQ(pledgeColumn(existing.id, "updated_at").toString().left(10), "2026-03-18");

    change.status = LookupItem{.id = cancelled};
    runTask(repo->updatePledge(existing, change));
    EXPECT_EQ(pledges(ann).first().status, QStringLiteral("CANCELLED"));

    change.amount = 0;
    EXPECT_EQ(refusal([&] { runTask(repo->updatePledge(existing, change)); }), (CampaignRefusal{"Enter the pledged amount.", 400}));
    // A valid amount again, so the refusal below can only come from the pledge that is not there.
    change.amount = 5;
    Pledge gone = existing;
    gone.id = 9999;
    EXPECT_EQ(refusal([&] { runTask(repo->updatePledge(gone, change)); }), (CampaignRefusal{"Pledge not found.", 404}));
}

TEST_F(LocalCampaignsTest, PledgeFiguresCountPostedPaymentsAndStayInBounds)
{
    const Campaign roof = created(campaign("Roof"));
    // The balance stops at 0 and the percent at 100. Paying 1500 on 1000 gives a balance of 0, not
    // -500, and 100 percent, not 150, whereas a campaign's percent is not capped. In the part-paid
    // case the draft of 400 is left out: 250 of 1000 leaves 750 and is 25 percent.
    struct Case {
        const char* what;
        double amount;
        QList<std::pair<double, bool>> payments;  // amount, posted
        double paid, balance, percent;
    };
    const Case cases[] = {
        {"nothing paid", 1000, {}, 0, 1000, 0},
        {"part paid, a draft aside", 1000, {{250, true}, {400, false}}, 250, 750, 25},
        {"paid in full", 1000, {{600, true}, {400, true}}, 1000, 0, 100},
        {"paid over", 1000, {{1500, true}}, 1500, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gifts go before pledges because their lines refer to them. With both tables empty,
        // pledged() is sure to return the new pledge.
        exec("DELETE FROM contributions");
        exec("DELETE FROM pledges");
        const Pledge p = pledged(roof, ann, c.amount);
        for (const auto& [amount, posted] : c.payments)
            pay(p, ann, amount, posted);
        const Pledge shown = pledges(ann).first();
        EXPECT_DOUBLE_EQ(shown.paid, c.paid);
        EXPECT_DOUBLE_EQ(shown.balance, c.balance);
        EXPECT_DOUBLE_EQ(shown.percent, c.percent);
    }
    // A stored amount of 0 (from the server) shows no percent rather than a division by zero.
    exec("UPDATE pledges SET amount = 0");
    EXPECT_EQ(pledges(ann).first().percent, 0.0);
    // A pledge whose campaign is gone names none.
    exec("PRAGMA foreign_keys = OFF");
    exec("UPDATE pledges SET campaign_id = 9999");
    exec("PRAGMA foreign_keys = ON");
    EXPECT_EQ(pledges(ann).first().campaign, "");
}

// What posted lines paid is a sum of stored reals: shown to the cent, and the balance with it,
// so a pledge paid by ten gifts of 0.10 is paid in full and owes nothing.
TEST_F(LocalCampaignsTest, PaymentFiguresAreWholeCents)
{
    const Campaign roof = created(campaign("Roof", 3.0));
    // Added as doubles, ten times 0.1 is 0.9999999999999999 and 0.1 + 0.2 is 0.30000000000000004,
    // so plain sums would miss these figures. In the third case each line is rounded before
    // adding: 3 * 0.33 = 0.99, where rounding the sum of 0.999 would give 1.00.
    const struct {
        const char* what;
        double amount;
        // The ten equal gifts below are built with round brackets, meaning ten copies of 0.1;
        // braces would make a list of the two numbers 10 and 0.1.
        QList<double> payments;
        double paid, balance, percent;
    } cases[] = {
        {"ten gifts of 0.10 against 1.00", 1.0, QList<double>(10, 0.1), 1.0, 0.0, 100.0},
        {"0.10 and 0.20 against 1.00", 1.0, {0.1, 0.2}, 0.3, 0.7, 30.0},
        {"three lines of 0.333 kept as 0.33 each", 1.0, {0.333, 0.333, 0.333}, 0.99, 0.01, 99.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM contributions");
        exec("DELETE FROM pledges");
        const Pledge p = pledged(roof, ann, c.amount);
        for (const double amount : c.payments)
            pay(p, ann, amount);
        const Pledge shown = pledges(ann).first();
        // Paid and balance are compared exactly, as the point is that no trace of the summing is
        // left. The percent allows the usual tolerance for doubles.
        EXPECT_EQ(shown.paid, c.paid);
        EXPECT_EQ(shown.balance, c.balance);
        EXPECT_DOUBLE_EQ(shown.percent, c.percent);
        // The campaign's totals have to agree with the pledge to the cent, though they are read
        // through another call.
        const Campaign progress = byName(QStringLiteral("ROOF"));
        EXPECT_EQ(progress.pledged, c.amount);
        EXPECT_EQ(progress.received, c.paid);
    }
    // Pledged amounts of 0.10 and 0.20 make a campaign's 0.30.
    exec("DELETE FROM contributions");
    exec("DELETE FROM pledges");
    pledged(roof, ann, 0.1);
    pledged(roof, ben, 0.2);
    EXPECT_EQ(byName(QStringLiteral("ROOF")).pledged, 0.3);
}

TEST_F(LocalCampaignsTest, PledgeDeletionIsRefusedWhileAnyLinePaysIt)
{
    const Campaign roof = created(campaign("Roof"));
    const Pledge p = pledged(roof, ann, 1000);
    // Neither gift is posted, so the pledge shows nothing paid, and still both lines keep it from
    // being deleted.
    const qint64 draft = pay(p, ann, 100, false);
    pay(p, ann, 100, false);
    EXPECT_EQ(refusal([&] { runTask(repo->deletePledge(p)); }),
              (CampaignRefusal{"Pledge APP-PLG/2026/000001 has 2 payment(s), so it cannot be deleted. Cancel it instead.", 400}));
    // Leaves just the first draft, which shows that the message counts the lines anew and that a
    // single one is enough to refuse.
    exec("DELETE FROM contributions WHERE id != " + std::to_string(draft));
    EXPECT_EQ(refusal([&] { runTask(repo->deletePledge(p)); }).first,
              "Pledge APP-PLG/2026/000001 has 1 payment(s), so it cannot be deleted. Cancel it instead.");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM pledges"), 1);

    exec("DELETE FROM contributions");
    // Marked as synced so that the delete has to leave an entry in deletions.
    exec("UPDATE pledges SET synced_at = '2026-03-01T00:00:00.000Z'");
    runTask(repo->deletePledge(p));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM pledges"), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM deletions WHERE entity = 'pledges'"), 1);
}

// The payment figures read lines by pledge. On a large file a plan that walks the gifts
// (a scan, or every posted gift through the status index) answers in seconds.
TEST_F(LocalCampaignsTest, PaymentFiguresReadOnlyTheLinesOfTheirPledges)
{
    const Campaign roof = created(campaign("Roof"));
    // Gives the queries a campaign, a pledge and a payment to read.
    pay(pledged(roof, ann, 1000), ann, 100);

    std::vector<std::string> statements;
    // SQLite takes a plain function pointer here, so the lambda captures nothing and gets the list
    // through the context argument. The text is copied into a string because SQLite owns the
    // original, which goes with its statement.
    const auto trace = [](unsigned, void* context, void* statement, void*) {
        static_cast<std::vector<std::string>*>(context)->push_back(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
        return 0;
    };
    // The repository's statements run on the file's own connection, in its worker.
    const auto traceFile = [&](bool on) {
        // The callback writes to a local list, so tracing has to be switched off again before the
        // test ends.
        runTask(database->run([&](SQLite::Database& db) {
            sqlite3_trace_v2(db.getHandle(), on ? SQLITE_TRACE_STMT : 0, on ? +trace : nullptr, on ? &statements : nullptr);
        }));
    };
    traceFile(true);
    runTask(repo->campaigns());
    runTask(repo->member(ann));
    // Off before the loop, so nothing is added to the list while it is being walked.
    traceFile(false);

    int checked = 0;
    for (const std::string& statement : statements) {
        // Statements that do not mention contributions read no payments, so their plans are not
        // held to the rule.
        if (statement.find("contribution") == std::string::npos)
            continue;
        ++checked;
        // The traced text still has its placeholders, and a plan can be asked for without binding
        // them.
        SQLite::Statement plan(sql(), "EXPLAIN QUERY PLAN " + statement);
        while (plan.executeStep()) {
            // Column 3 holds the plan's description of the step. One that starts with SCAN walks a
            // whole table or index, and one with (status=?) looks rows up by status alone; either
            // would grow with the number of gifts.
            const std::string step = plan.getColumn(3).getString();
            EXPECT_TRUE(step.rfind("SCAN", 0) != 0 && step.find("(status=?)") == std::string::npos) << step << "\n  in " << statement;
        }
    }
    // Without this floor the test would also pass if the filter matched no statement at all.
    EXPECT_GE(checked, 4);

    // A file made before the indexes gets them when it is opened.
    exec("DROP INDEX ix_lines_pledge");
    exec("DROP INDEX ix_pledges_campaign");
    // The repository goes before the database it was built on, so that the file can be closed and
    // opened afresh. Opening it is what has to bring both dropped indexes back.
    repo.reset();
    database.reset();
    reopenLater();
    database = open(QString::fromLatin1(tenantKey));
    EXPECT_EQ(strings(sql(), "SELECT name FROM sqlite_master WHERE name IN ('ix_lines_pledge', 'ix_pledges_campaign') ORDER BY name"),
              (QStringList{"ix_lines_pledge", "ix_pledges_campaign"}));
}

}  // namespace
