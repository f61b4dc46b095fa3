#include "demo_test_kit.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

using namespace std::chrono_literals;

namespace {

std::shared_ptr<FixedClock> aDay()
{
    return std::make_shared<FixedClock>(2025, 3, 12);
}

NewMember memberNamed(const char* first)
{
    return NewMember{.firstName = first, .lastName = "ORDER", .genderId = 1, .dateOfBirth = QDateTime(QDate(1980, 1, 1), QTime(0, 0))};
}

void spinFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Builds a store of its own, asks it one thing and drops it on the way out, as the sign-in does.
QCoro::Task<Me> meFromAShortLivedStore()
{
    auto store = std::make_unique<DemoChurchRepository>(aDay(), 0ms);
    co_return co_await store->me();
}

}  // namespace

TEST(DemoAnswerDelayTest, OperationsStartedTogetherWorkInTheOrderStarted)
{
    for (const auto wait : {0ms, 15ms}) {
        DemoChurchRepository repo(aDay(), wait);
        // All are waiting before the first one runs; each sees what the earlier ones did.
        auto first = repo.createMember(memberNamed("FIRST"));
        auto count = repo.members("all", std::nullopt, 1);
        auto early = repo.member(50);
        auto second = repo.createMember(memberNamed("SECOND"));
        auto read = repo.member(50);
        auto third = repo.createMember(memberNamed("THIRD"));

        EXPECT_EQ(runTask(std::move(read)).summary.firstName, QStringLiteral("SECOND"));
        EXPECT_EQ(runTask(std::move(first)).summary.id, 49);
        EXPECT_EQ(runTask(std::move(count)).total, 49);
        EXPECT_TRUE(failsWith(std::move(early), 404, "Member not found."));
        EXPECT_EQ(runTask(std::move(second)).summary.id, 50);
        EXPECT_EQ(runTask(std::move(third)).summary.id, 51);
    }
}

TEST(DemoAnswerDelayTest, AnswersAndRefusalsComeAfterTheWait)
{
    DemoChurchRepository repo(aDay(), 60ms);
    QElapsedTimer timer;
    timer.start();
    auto lookups = repo.lookups();
    EXPECT_FALSE(lookups.isReady());
    runTask(std::move(lookups));
    EXPECT_GE(timer.elapsed(), 60);

    timer.restart();
    EXPECT_TRUE(failsWith(repo.member(999), 404, "Member not found."));
    EXPECT_GE(timer.elapsed(), 60);
}

TEST(DemoAnswerDelayTest, AStoreDroppedWhileOperationsWaitEndsThemCancelled)
{
    const auto cancelled = [](auto task) -> std::optional<QString> {
        try {
            runTask(std::move(task));
        } catch (const ApiException& e) {
            return e.message();
        }
        return std::nullopt;
    };
    auto repo = std::make_unique<DemoChurchRepository>(aDay(), 10ms);
    auto create = repo->createMember(memberNamed("NEVER"));
    auto count = repo->members("all", std::nullopt, 1);
    repo.reset();
    // Not inside the store's destructor: whoever awaits them goes on from the event loop.
    EXPECT_FALSE(create.isReady());
    EXPECT_EQ(cancelled(std::move(create)), ErrorText::cancelled);
    EXPECT_EQ(cancelled(std::move(count)), ErrorText::cancelled);

    // Dropped by whoever the first answer went to, while a second one waits.
    repo = std::make_unique<DemoChurchRepository>(aDay(), 0ms);
    auto first = [](std::unique_ptr<DemoChurchRepository>* store) -> QCoro::Task<Me> {
        Me me = co_await (*store)->me();
        store->reset();
        co_return me;
    }(&repo);
    auto second = repo->lookups();
    EXPECT_TRUE(runTask(std::move(first)).isAdministrator);
    EXPECT_EQ(cancelled(std::move(second)), ErrorText::cancelled);
    spinFor(5);  // lets the store's timer be deleted
}

TEST(DemoAnswerDelayTest, AStoreMayBeDroppedByTheCallerItAnswers)
{
    const Me me = runTask(meFromAShortLivedStore());
    EXPECT_TRUE(me.isAdministrator);
    spinFor(5);  // lets the store's timer be deleted
}
