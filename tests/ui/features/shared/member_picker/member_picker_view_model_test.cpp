/*
 * Checks the view model of the member picker: its first load, its delayed search, the order of
 * answers and the states shown. Over FakeRepository the tests decide when things happen: a call
 * stays open until release() or fail() is given its index, and the ManualDebouncer holds a search
 * until fire(). Call 0 is the load started on construction, so the first typed search is call 1.
 * The last test uses the demo repository and waits on the event loop instead.
 */
#include "ui/features/shared/member_picker/member_picker_view_model.h"

#include "data/providers/fake_repository.h"
#include "data/repositories/demo/demo_church_repository.h"

#include "support/fixed_clock.h"
#include "support/manual_debouncer.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

MemberSummary member(qint64 id, QString name, std::optional<QString> phone = std::nullopt)
{
    MemberSummary m;
    m.id = id;
    m.fullName = std::move(name);
    // Padded with zeros to four digits, so id 1 becomes M-0001.
    m.memberNumber = QStringLiteral("M-%1").arg(id, 4, 10, QLatin1Char('0'));
    m.phone = std::move(phone);
    return m;
}

Paged<MemberSummary> page(QList<MemberSummary> items)
{
    Paged<MemberSummary> p;
    // Read before the move on the next line, which leaves the source list without a size to rely
    // on.
    p.total = items.size();
    p.items = std::move(items);
    return p;
}

class PickerTest : public ::testing::Test {
protected:
    // Builds a view model whose debouncer the test can fire. The factory lambda writes to the
    // fixture, so it notes the requested delay and the newest debouncer each time it is called.
    std::unique_ptr<MemberPickerViewModel> picker(std::shared_ptr<ChurchRepository> repository)
    {
        return std::make_unique<MemberPickerViewModel>(
            [repository] { return repository; },
            [this](std::chrono::milliseconds delay) {
                delays.push_back(delay);
                auto d = std::make_unique<ManualDebouncer>(delay);
                // Kept as a plain pointer because ownership goes to the view model with the
                // return.
                debounce = d.get();
                return d;
            });
    }

    // The search arguments of call `i`: filter, search, take, skip.
    static std::optional<QString> searchOf(const FakeRepository& repo, int i) { return std::get<1>(repo.membersCalls.args(i)); }

    std::vector<std::chrono::milliseconds> delays;
    // Belongs to the view model made last, so it must not be used once that one is gone.
    ManualDebouncer* debounce = nullptr;
};

TEST_F(PickerTest, OpensOnTheFirstFortyOfTheWholeRegister)
{
    auto repo = std::make_shared<FakeRepository>();
    auto vm = picker(repo);
    // One debouncer was requested, with a delay of 300 ms; the first load does not wait for it.
    ASSERT_EQ(delays, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(300)});
    ASSERT_EQ(repo->membersCalls.calls(), 1);
    const auto& [filter, search, take, skip] = repo->membersCalls.args(0);
    EXPECT_EQ(filter, QStringLiteral("all"));
    EXPECT_EQ(search, std::nullopt);
    EXPECT_EQ(take, 40);
    EXPECT_EQ(skip, 0);
    EXPECT_EQ(vm->state(), MemberPickerViewModel::State::Loading);

    repo->membersCalls.release(0, page({member(1, "ANN WANJIRU", "254712345678"), member(2, "PETER OTIENO")}));
    EXPECT_EQ(vm->state(), MemberPickerViewModel::State::Rows);
    ASSERT_EQ(vm->rowModel().count(), 2);
    const QModelIndex first = vm->rows()->index(0, 0);
    // The register's capitals are shown as a normal name, and the phone 254712345678 is grouped as
    // +254 712 345 678.
    EXPECT_EQ(first.data(MemberRowsModel::TitleRole).toString(), QStringLiteral("Ann Wanjiru"));
    EXPECT_EQ(first.data(MemberRowsModel::SubtitleRole).toString(), QStringLiteral("M-0001 · +254 712 345 678"));
    // Without a phone the subtitle ends in the separator.
    EXPECT_EQ(vm->rows()->index(1, 0).data(MemberRowsModel::SubtitleRole).toString(), QStringLiteral("M-0002 · "));
}

TEST_F(PickerTest, TheChoiceIsTheTappedMemberAndNothingOutsideTheRows)
{
    auto repo = std::make_shared<FakeRepository>();
    auto vm = picker(repo);
    repo->membersCalls.release(0, page({member(7, "GRACE AKINYI")}));

    const QVariant chosen = vm->choiceAt(0);
    ASSERT_TRUE(chosen.canConvert<MemberSummary>());
    EXPECT_EQ(chosen.value<MemberSummary>().id, 7);
    // An index past either end gives an invalid QVariant, which cannot be taken for a member.
    EXPECT_FALSE(vm->choiceAt(1).isValid());
    EXPECT_FALSE(vm->choiceAt(-1).isValid());
}

TEST_F(PickerTest, KeysWithinTheDelaySendOneSearchAndTheOldRowsStayUntilItAnswers)
{
    auto repo = std::make_shared<FakeRepository>();
    auto vm = picker(repo);
    repo->membersCalls.release(0, page({member(1, "ANN WANJIRU")}));

    vm->setText(QStringLiteral("p"));
    vm->setText(QStringLiteral("pe"));
    // Still only the first load: two keystrokes have been typed, but the debouncer has not fired.
    EXPECT_EQ(repo->membersCalls.calls(), 1);
    debounce->fire();
    ASSERT_EQ(repo->membersCalls.calls(), 2);
    EXPECT_EQ(searchOf(*repo, 1), QStringLiteral("pe"));

    EXPECT_EQ(vm->state(), MemberPickerViewModel::State::Rows);
    EXPECT_EQ(vm->rowModel().rows().at(0).id, 1);
    // query() belongs to the rows on show and not to the typed text, so it stays empty until the
    // search for "pe" answers.
    EXPECT_EQ(vm->query(), QString());

    repo->membersCalls.release(1, page({member(2, "PETER OTIENO")}));
    EXPECT_EQ(vm->rowModel().rows().at(0).id, 2);
    EXPECT_EQ(vm->query(), QStringLiteral("pe"));
}

// The skeleton stands for the first search; a later one shows that it runs over the last
// answer until the latest search answers, or fails.
TEST_F(PickerTest, ASearchOverAnAnswerShowsThatItRuns)
{
    auto repo = std::make_shared<FakeRepository>();
    auto vm = picker(repo);
    // The first load is still open here, but it is shown by the Loading state and not by
    // searching().
    EXPECT_FALSE(vm->searching());
    repo->membersCalls.release(0, page({member(1, "ANN WANJIRU")}));

    vm->setText(QStringLiteral("pe"));
    EXPECT_FALSE(vm->searching()) << "nothing runs during the debounce";
    debounce->fire();
    EXPECT_TRUE(vm->searching());
    vm->setText(QStringLiteral("pet"));
    debounce->fire();
    // Call 1 was replaced by call 2 for "pet", so its answer arrives while the latest search is
    // still open.
    repo->membersCalls.release(1, page({member(2, "PETER OTIENO")}));
    EXPECT_TRUE(vm->searching()) << "a replaced search's answer ends nothing";
    repo->membersCalls.release(2, page({}));
    EXPECT_FALSE(vm->searching());
    EXPECT_EQ(vm->state(), MemberPickerViewModel::State::Empty);

    vm->setText(QStringLiteral("x"));
    debounce->fire();
    EXPECT_TRUE(vm->searching());
    repo->membersCalls.fail(3);
    EXPECT_FALSE(vm->searching());
}

TEST_F(PickerTest, TheTextGoesAsTypedAndAnEmptyOneAsNoSearch)
{
    struct Case {
        const char* name;
        QString typed;
        std::optional<QString> sent;
    };
    const Case cases[] = {
        {"blanks are sent unchanged", QStringLiteral("  "), QStringLiteral("  ")},
        {"untrimmed", QStringLiteral(" ann "), QStringLiteral(" ann ")},
        {"emptied", QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto repo = std::make_shared<FakeRepository>();
        auto vm = picker(repo);
        // The text starts out empty, so the last case needs something typed first in order to be
        // emptied. The debouncer fires only after the second setText, so "x" itself is never sent.
        vm->setText(QStringLiteral("x"));
        vm->setText(c.typed);
        debounce->fire();
        ASSERT_EQ(repo->membersCalls.calls(), 2);
        // Blanks count as a search of their own, while an empty text must arrive as nullopt, the
        // same as on opening.
        EXPECT_EQ(searchOf(*repo, 1), c.sent);
        // Searches still held would keep the repository alive past the test.
        repo->failPending();
    }
}

TEST_F(PickerTest, OnlyTheLatestSearchIsShownWhateverOrderTheAnswersComeIn)
{
    auto repo = std::make_shared<FakeRepository>();
    auto vm = picker(repo);
    vm->setText(QStringLiteral("an"));
    debounce->fire();
    vm->setText(QStringLiteral("ann"));
    debounce->fire();
    // The first load, "an" and "ann" are all open now. They are answered in reverse, 2, 1 and 0,
    // so the newest answer comes first and the two stale ones must change nothing.
    ASSERT_EQ(repo->membersCalls.calls(), 3);

    repo->membersCalls.release(2, page({member(3, "ANN WANJIRU")}));
    EXPECT_EQ(vm->query(), QStringLiteral("ann"));
    // The replaced searches answer later and are ignored, a failure too.
    repo->membersCalls.release(1, page({member(4, "ANNA MUTHONI"), member(3, "ANN WANJIRU")}));
    // The first load fails last; taken as current, it would replace the rows with an error.
    repo->membersCalls.fail(0);
    EXPECT_EQ(vm->state(), MemberPickerViewModel::State::Rows);
    EXPECT_EQ(vm->query(), QStringLiteral("ann"));
    ASSERT_EQ(vm->rowModel().count(), 1);
    EXPECT_EQ(vm->rowModel().rows().at(0).id, 3);
}

TEST_F(PickerTest, AFailureShowsItsMessageAndTypingAgainSearchesAgain)
{
    auto repo = std::make_shared<FakeRepository>();
    auto vm = picker(repo);
    repo->membersCalls.fail(0, QStringLiteral("The church server is down."));
    EXPECT_EQ(vm->state(), MemberPickerViewModel::State::Error);
    EXPECT_EQ(vm->errorText(), QStringLiteral("The church server is down."));

    vm->setText(QStringLiteral("zz"));
    debounce->fire();
    // The error stays until the next answer.
    EXPECT_EQ(vm->state(), MemberPickerViewModel::State::Error);
    repo->membersCalls.release(1, page({}));
    EXPECT_EQ(vm->state(), MemberPickerViewModel::State::Empty);
    // The title quotes the query that was answered, so it reads "zz" only after call 1 has been
    // released.
    EXPECT_EQ(vm->emptyTitle(), QStringLiteral("No one matches \u201Czz\u201D"));
}

TEST_F(PickerTest, AClosedSheetDropsItsAnswerAndItsPendingSearch)
{
    auto repo = std::make_shared<FakeRepository>();
    auto vm = picker(repo);
    vm->setText(QStringLiteral("a"));
    ManualDebouncer* pending = debounce;
    EXPECT_TRUE(pending->isPending());
    // Destroyed with both a call open and a search waiting. The debouncer was owned by the view
    // model, so pending is not touched after this.
    vm.reset();
    repo->membersCalls.release(0, page({member(1, "ANN WANJIRU")}));
    // The answer above finds no view model to update, and the typed "a" was never sent, so the
    // count stays at the first load.
    EXPECT_EQ(repo->membersCalls.calls(), 1);
}

TEST_F(PickerTest, AnEmptyRegisterShowsEmptyQuotationMarks)
{
    auto repo = std::make_shared<FakeRepository>();
    auto vm = picker(repo);
    repo->membersCalls.release(0, page({}));
    EXPECT_EQ(vm->state(), MemberPickerViewModel::State::Empty);
    // Nothing was typed, so the same title encloses an empty query.
    EXPECT_EQ(vm->emptyTitle(), QStringLiteral("No one matches \u201C\u201D"));
}

TEST_F(PickerTest, OverTheDemoChurchTheFirstAnswerHoldsTheFirstFortyOfEveryone)
{
    auto demo = std::make_shared<DemoChurchRepository>(std::make_shared<FixedClock>(2026, 12, 16), std::chrono::milliseconds(0));
    auto onDemo = picker(demo);
    // Even with a delay of zero the test lets the event loop run until the answer is in, for at
    // most 5 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return onDemo->state() != MemberPickerViewModel::State::Loading; }, 5000));
    EXPECT_EQ(onDemo->state(), MemberPickerViewModel::State::Rows);
    // Asks with the same arguments as the first load, so the row count is compared with the
    // repository's own answer and not with a fixed number.
    const Paged<MemberSummary> all = runTask(demo->members(MemberFilter::all, std::nullopt, 40, 0));
    EXPECT_EQ(onDemo->rowModel().count(), all.items.size());
}

}  // namespace
