// The repository's operations as jobs on the church file's worker: the caller's event loop
// keeps running while they wait, and writes started together never mix.
#include "local_repo_fixture.h"

#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

// Awaits the task and sets the flag when it has ended, however it ended.
QCoro::Task<void> markedWhenDone(QCoro::Task<void> task, bool* finished)
{
    // A refused write ends by throwing, so the flag is set on both ways out. Without the catch an
    // operation that had already failed would still look unfinished to the timer.
    try {
        co_await std::move(task);
    } catch (...) {
        *finished = true;
        // Passed on so that runTask still throws to the test, which expects an ApiException for
        // the refused write.
        throw;
    }
    *finished = true;
}

class LocalJobsTest : public LocalRepoTest {
protected:
    // Varies in the name alone, so a case that is refused is refused for its name. The fund id is
    // looked up, as the campaign has to point at a stored fund.
    NewCampaign campaign(const QString& name) const
    {
        return NewCampaign{.name = name,
                           .fund = LookupItem{.id = lookupId("fund", "006"), .code = QStringLiteral("006"), .name = QStringLiteral("BUILDING FUND")},
                           .goal = 1000.0,
                           .startDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0)),
                           .endDate = std::nullopt};
    }
};

// Queues a 200 ms job, starts an operation behind it and lets a zero-delay timer report whether
// the operation had ended when the event loop first came round. If the caller's thread were
// blocked, the timer would run late or not at all.
TEST_F(LocalJobsTest, SlowWorkOnTheWorkerLeavesTheCallersEventLoopRunning)
{
    struct Case {
        const char* name;
        std::function<QCoro::Task<void>(LocalChurchRepository&)> operation;
        bool refused;
    };
    const Case cases[] = {
        {"read", [](LocalChurchRepository& r) -> QCoro::Task<void> {
             // Awaiting the page inside a small coroutine drops the result, which gives the read
             // the same void type as the writes in the table.
             QCoro::Task<Paged<MemberSummary>> page = r.members(MemberFilter::all, std::nullopt, 30);
             co_await std::move(page);
         }, false},
        {"write", [this](LocalChurchRepository& r) { return r.createCampaign(campaign(QStringLiteral("Roof"))); }, false},
        {"refused write", [this](LocalChurchRepository& r) { return r.createCampaign(campaign(QStringLiteral("  "))); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The worker is busy with another job when the operation is queued behind it.
        QCoro::Task<void> slow = database->run([](SQLite::Database&) { QThread::msleep(200); });
        // The coroutine writes here through a pointer, so the operation has to be run to its end
        // before this loop pass is over.
        bool finished = false;
        // A QCoro task starts as soon as it is created, so the operation is already waiting behind
        // the slow job before runTask is called.
        QCoro::Task<void> operation = markedWhenDone(c.operation(*repo), &finished);
        bool timerFired = false;
        // Starts as true so that a timer that never fired fails the check below as well.
        bool finishedWhenTheTimerFired = true;
        QTimer::singleShot(0, [&] {
            timerFired = true;
            finishedWhenTheTimerFired = finished;
        });

        if (c.refused)
            EXPECT_THROW(runTask(std::move(operation)), ApiException);
        else
            EXPECT_NO_THROW(runTask(std::move(operation)));
        EXPECT_TRUE(timerFired);
        EXPECT_FALSE(finishedWhenTheTimerFired);
        // Waits for the sleeping job too, so that the next case starts with its own delay and not
        // with the rest of this one.
        runTask(std::move(slow));
    }
    // Of the two writes just the named one is stored; the campaign with the blank name left no
    // row.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM campaigns"), 1);
}

TEST_F(LocalJobsTest, WritesStartedTogetherAreEachAllOrNothing)
{
    const qint64 tithe = lookupId("fund", "001"), offerings = lookupId("fund", "003"), building = lookupId("fund", "006");
    const qint64 cash = lookupId("payment_method", "001");
    const auto gift = [&](QList<NewContributionLine> lines) {
        return NewContribution{.contributorName = QStringLiteral("Visitor One"),
                               .date = QDateTime(QDate(2026, 3, 15), QTime(9, 0)),
                               .paymentMethodId = cash,
                               .lines = lines};
    };
    // Both updates below receive this same copy, taken before either of them has written.
    const ContributionDetail draft = runTask(repo->createContribution(gift({{.fundId = tithe, .amount = 10.0}})));

    // Two forms saving the same draft at once, and two new gifts beside them.
    std::vector<QCoro::Task<ContributionDetail>> saves;
    saves.push_back(repo->updateContribution(draft, gift({{.fundId = tithe, .amount = 100.0}, {.fundId = offerings, .amount = 50.0}})));
    saves.push_back(repo->createContribution(gift({{.fundId = building, .amount = 7.0}, {.fundId = tithe, .amount = 3.0}})));
    saves.push_back(repo->updateContribution(draft, gift({{.fundId = building, .amount = 70.0}})));
    saves.push_back(repo->createContribution(gift({{.fundId = offerings, .amount = 1.0}})));
    QList<ContributionDetail> saved;
    // Run in the order they were started, so saved[i] answers saves[i]: 0 and 2 are the updates, 1
    // and 3 the new gifts.
    for (QCoro::Task<ContributionDetail>& s : saves)
        saved << runTask(std::move(s));

    // Each answer shows its own write whole; the file holds the last one of the draft.
    EXPECT_EQ(saved[0].lines.size(), 2);
    EXPECT_EQ(saved[0].summary.amount, 150.0);
    EXPECT_EQ(saved[2].lines.size(), 1);
    EXPECT_EQ(saved[2].summary.amount, 70.0);
    // Joins the draft's lines into one text. A line left over from the first update, or the 10.0
    // it was created with, would show up beside the single 70.0.
    EXPECT_EQ(value("SELECT group_concat(fund_id || ':' || amount) FROM contribution_lines WHERE contribution_id = " +
                    std::to_string(draft.summary.id))
                  .toString(),
              QStringLiteral("%1:70.0").arg(building));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM contributions c WHERE total <> (SELECT SUM(amount) FROM contribution_lines l WHERE l.contribution_id = c.id)"), 0);
    // One line of the draft after its last update, two of the first new gift and one of the
    // second: 1 + 2 + 1 = 4.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM contribution_lines"), 4);
}

TEST_F(LocalJobsTest, StorageFailuresOfTheRepositoryCarrySQLitesTextInTheDetails)
{
    // With the table gone, SQLite itself fails while it prepares the statement, so the error comes
    // from storage and not from a check on the values.
    exec("DROP TABLE campaigns");
    struct Case {
        const char* name;
        std::function<QCoro::Task<void>()> call;
        QString message;
    };
    const Case cases[] = {
        {"read", [&]() -> QCoro::Task<void> {
             QCoro::Task<QList<Campaign>> list = repo->campaigns();
             co_await std::move(list);
         }, LocalStoreText::notRead},
        {"write", [&] { return repo->createCampaign(campaign(QStringLiteral("Roof"))); }, LocalStoreText::notSaved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            runTask(c.call());
            // Reached when the call did not throw; without it such a case would pass unnoticed.
            ADD_FAILURE() << "no failure";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.message(), c.message);
            // No status marks a storage failure, unlike the 400 and 404 of refused requests.
            EXPECT_EQ(e.statusCode(), std::nullopt);
            ASSERT_TRUE(e.details().has_value());
            // The empty default makes a missing entry fail this comparison.
            EXPECT_EQ(e.details()->value("sqlite", std::string()), "no such table: campaigns");
        }
    }
}

}  // namespace
