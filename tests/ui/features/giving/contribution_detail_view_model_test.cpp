/*
 * Checks what the screen of a single gift shows and does: its detail rows and fund shares, the
 * menu and post bar a user's rights allow, and the course of posting and deleting. The row tests
 * call static builders on details made by hand and need no fixture. The others find a gift in the
 * demo church by status, open a view model on its id and read the model once its provider has
 * settled. Refreshes are measured by provider generations taken before and after an action: a
 * higher number means the data was invalidated, an equal one that it was left alone.
 */
#include "ui/features/giving/contribution_detail_view_model.h"

#include "core/platform/haptics.h"
#include "core/utils/fmt.h"
#include "ui/widgets/dialogs.h"
#include "data/repositories/church_repository.h"

#include "giving_fixture.h"

#include <QSignalSpy>

namespace {

// The first row with the label wins. An empty result can mean a missing row or a row with an empty
// value, so callers that care which it is pass `found`.
QString rowValue(const QVariantList& rows, const QString& label, bool* found = nullptr)
{
    for (const QVariant& row : rows) {
        if (row.toMap().value("label").toString() == label) {
            if (found)
                *found = true;
            return row.toMap().value("value").toString();
        }
    }
    if (found)
        *found = false;
    return QString();
}

// Builds the smallest detail the row builders need. The fixed recording time of 1 Dec 2026, 09:05
// is what the "Recorded" row is later compared with.
ContributionDetail detailIn(QString currency, double amount, double baseAmount)
{
    ContributionDetail d;
    d.summary.currency = std::move(currency);
    d.summary.amount = amount;
    d.baseAmount = baseAmount;
    d.recordedOn = QDateTime(QDate(2026, 12, 1), QTime(9, 5));
    return d;
}

// The row appears when the gift's currency is not the church's or when the two amounts differ. USD
// 10 with a base of 10 still gets "KES 10", since equal figures in different currencies are not
// the same money, while UGX 50,000 in a UGX church gets no row.
TEST(ContributionDetailRows, TheBaseAmountRowIsInTheChurchsOwnCurrency)
{
    const struct {
        const char* currency;
        double amount;
        double base;
        const char* church;
        const char* shown;  // null: no row
    } cases[] = {
        {"KES", 1500, 1500, "KES", nullptr},
        {"KES", 1500, 1499, "KES", "KES 1,499"},
        {"USD", 10, 10, "KES", "KES 10"},
        {"USD", 10, 1290, "KES", "KES 1,290"},
        {"UGX", 50000, 50000, "UGX", nullptr},
        {"KES", 100, 2870, "UGX", "UGX 2,870"},
    };
    for (const auto& c : cases) {
        bool found = false;
        const QString value = rowValue(ContributionDetailViewModel::detailRows(detailIn(c.currency, c.amount, c.base), c.church),
                                       QStringLiteral("In base currency"), &found);
        EXPECT_EQ(found, c.shown != nullptr) << c.currency << " in a church in " << c.church;
        if (c.shown) {
            EXPECT_EQ(value, QLatin1String(c.shown));
        }
    }
}

// Whole label lists are compared, so an extra, missing or misplaced row fails. "Transaction
// reference" and "Campus" are expected although this detail sets neither; the other rows depend on
// their values.
TEST(ContributionDetailRows, OptionalRowsShowOnlyWhenSetAndInOrder)
{
    ContributionDetail d = detailIn(QStringLiteral("KES"), 100, 100);
    d.summary.source = QStringLiteral("MOBILE APP");
    d.recordedBy = QStringLiteral("clerk");
    QStringList labels;
    for (const QVariant& row : ContributionDetailViewModel::detailRows(d, QStringLiteral("KES")))
        labels << row.toMap().value("label").toString();
    EXPECT_EQ(labels, (QStringList{"Transaction reference", "Captured via", "Campus", "Recorded"}));
    EXPECT_EQ(rowValue(ContributionDetailViewModel::detailRows(d, "KES"), "Recorded"), QStringLiteral("1 Dec 2026, 09:05 · clerk"));
    EXPECT_EQ(rowValue(ContributionDetailViewModel::detailRows(d, "KES"), "Captured via"), QStringLiteral("Mobile App"));

    // The newly set values must slot into fixed places: batch and refund before "Recorded", the
    // posting time after it.
    d.batch = QStringLiteral("B-12");
    d.refundedAmount = 40;
    d.postedOn = QDateTime(QDate(2026, 12, 2), QTime(14, 0));
    labels.clear();
    for (const QVariant& row : ContributionDetailViewModel::detailRows(d, QStringLiteral("KES")))
        labels << row.toMap().value("label").toString();
    EXPECT_EQ(labels, (QStringList{"Transaction reference", "Captured via", "Campus", "Batch", "Refunded", "Recorded", "Posted"}));
    EXPECT_EQ(rowValue(ContributionDetailViewModel::detailRows(d, "KES"), "Posted"), QStringLiteral("2 Dec 2026, 14:00"));
}

// A share is the line's amount over the sum of the lines: 750 / (750 + 250) = 0.75. The gift's own
// amount is 0 here, so a share taken from that would not pass.
TEST(ContributionDetailRows, FundSharesAreOfTheLineSumAndZeroWhenItIsZero)
{
    ContributionDetail d = detailIn(QStringLiteral("KES"), 0, 0);
    d.lines = {ContributionLine{.fund = "TITHE", .amount = 750, .pledge = std::nullopt},
               ContributionLine{.fund = "BUILDING", .amount = 250, .pledge = QStringLiteral("PL-7")}};
    QVariantList lines = ContributionDetailViewModel::fundLines(d);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_DOUBLE_EQ(lines[0].toMap().value("share").toDouble(), 0.75);
    EXPECT_EQ(lines[1].toMap().value("note").toString(), QStringLiteral("Toward pledge PL-7"));
    EXPECT_EQ(lines[0].toMap().value("fund").toString(), QStringLiteral("Tithe"));

    // With both lines at zero the sum is zero too. The share must then be a plain 0.0, because 0.0
    // / 0.0 gives NaN, which equals nothing and would fail the comparison.
    d.lines = {ContributionLine{.fund = "TITHE", .amount = 0, .pledge = std::nullopt}, ContributionLine{.fund = "X", .amount = 0, .pledge = std::nullopt}};
    lines = ContributionDetailViewModel::fundLines(d);
    for (const QVariant& line : lines)
        EXPECT_EQ(line.toMap().value("share").toDouble(), 0.0);
}

// Picks gifts by status instead of by fixed ids, so the tests do not hang on how the demo data is
// numbered.
class ContributionDetailTest : public GivingTest {
protected:
    // The newest gift of the demo church with that status.
    ContributionSummary first(const QString& status, bool withMember = true)
    {
        // Reads pages of 30 until a gift fits. `skip` grows by the rows really received, so a
        // total of 70 is read at 0, 30 and 60; the check for an empty page ends the loop even if
        // the total promises more rows than arrive.
        for (int skip = 0;;) {
            const Paged<ContributionSummary> page = runTask(repository()->contributions(std::nullopt, skip, status, 30));
            for (const ContributionSummary& c : page.items) {
                if (c.memberId.has_value() == withMember)
                    return c;
            }
            skip += int(page.items.size());
            if (page.items.isEmpty() || skip >= page.total)
                break;
        }
        // This marks the test as failed but does not stop it; the caller goes on with a default
        // summary.
        ADD_FAILURE() << "no " << status.toStdString() << " gift";
        return {};
    }

    // Without `me` the model gets the fixture's usual user. The id is set first and the provider
    // of that same id is settled next, so callers can read the loaded gift straight away.
    std::unique_ptr<ContributionDetailViewModel> open(qint64 id, std::optional<Me> me = std::nullopt)
    {
        auto vm = std::make_unique<ContributionDetailViewModel>(me ? givingAs(*me) : giving());
        vm->setContributionId(id);
        settle(scope->contributionDetailProvider(id));
        return vm;
    }
};

TEST_F(ContributionDetailTest, APostedGiftHasNeitherMenuNorPostBar)
{
    const ContributionSummary posted = first(ContributionStatusKind::posted);
    auto vm = open(posted.id);
    ASSERT_EQ(vm->state(), ContributionDetailViewModel::State::Data);
    EXPECT_FALSE(vm->showMenu());
    EXPECT_FALSE(vm->showPostBar());
    EXPECT_TRUE(vm->hero().value("posted").toBool());
    EXPECT_FALSE(vm->hero().value("reversed").toBool());
    EXPECT_TRUE(vm->hero().value("line").toString().startsWith(posted.number + QStringLiteral("  ·  ")));
    bool found = false;
    rowValue(vm->details(), QStringLiteral("Posted"), &found);
    EXPECT_TRUE(found);
    EXPECT_TRUE(vm->giver().value("tappable").toBool());
    // A tappable giver leads to the member's own page, so the route must carry the member's id and
    // not the gift's.
    vm->openGiver();
    EXPECT_EQ(scope->routerProvider().location(), QStringLiteral("/member/%1").arg(*posted.memberId));
}

// Two separate rights are at work. The giving permission alone decides the post bar, while the
// entity rights decide editing and deleting, and the menu shows as long as at least one of those
// two is held.
TEST_F(ContributionDetailTest, ADraftShowsItsMenuByEntityRightAndItsPostBarByTheGivingRight)
{
    const ContributionSummary draft = first(ContributionStatusKind::draft);
    auto vm = open(draft.id);
    EXPECT_TRUE(vm->showMenu());
    EXPECT_TRUE(vm->canEdit());
    EXPECT_TRUE(vm->canDelete());
    EXPECT_TRUE(vm->showPostBar());

    Me me = demoMe();
    me.permissions.canRecordGiving = false;  // still an administrator: the entity rights hold
    auto clerk = open(draft.id, me);
    EXPECT_TRUE(clerk->showMenu());
    EXPECT_FALSE(clerk->showPostBar());

    // With the administrator flag off, the access map decides. Removing without writing still
    // leaves a menu with delete in it; taking that right away as well hides the menu.
    me.isAdministrator = false;
    me.access = QMap<QString, EntityAccess>{{QStringLiteral("contributions"), EntityAccess{.read = true, .create = false, .write = false, .remove = true}}};
    auto reader = open(draft.id, me);
    EXPECT_FALSE(reader->canEdit());
    EXPECT_TRUE(reader->canDelete());
    EXPECT_TRUE(reader->showMenu());
    me.access = QMap<QString, EntityAccess>{{QStringLiteral("contributions"), EntityAccess{.read = true, .create = false, .write = false, .remove = false}}};
    EXPECT_FALSE(open(draft.id, me)->showMenu());
}

TEST_F(ContributionDetailTest, AVoidedGiftIsShownReversed)
{
    const ContributionSummary voided = first(ContributionStatusKind::voided);
    auto vm = open(voided.id);
    EXPECT_TRUE(vm->hero().value("reversed").toBool());
    EXPECT_FALSE(vm->hero().value("posted").toBool());
    EXPECT_FALSE(vm->showMenu());
    EXPECT_FALSE(vm->showPostBar());
}

TEST_F(ContributionDetailTest, AGiftWithoutAMemberIsAVisitorsAndCannotBeTapped)
{
    // The status filter lets every status through; the `false` asks for a gift that has no member
    // id.
    const ContributionSummary visitor = first(ContributionStatusFilter::all, false);
    auto vm = open(visitor.id);
    EXPECT_EQ(vm->giver().value("subtitle").toString(), QStringLiteral("Visitor / not linked to a member"));
    EXPECT_FALSE(vm->giver().value("tappable").toBool());
    // The route is compared with itself before the call, since opening a giver without a member
    // must do nothing at all.
    const QString before = scope->routerProvider().location();
    vm->openGiver();
    EXPECT_EQ(scope->routerProvider().location(), before);
}

// Posting has two steps: `requestPost` only emits a signal for the screen to confirm, and
// `runPost` sends the post. The test keeps them apart to show that the first leaves the draft as
// it was.
TEST_F(ContributionDetailTest, PostingAsksFirstThenPostsAndRefreshesWhatShowsTheGift)
{
    const ContributionSummary draft = first(ContributionStatusKind::draft);
    auto vm = open(draft.id);
    QSignalSpy asked(vm.get(), &ContributionDetailViewModel::postRequested);
    vm->requestPost();
    ASSERT_EQ(asked.size(), 1);
    // Lets pending events run, so that a post sent too early would have a chance to reach the
    // repository before the draft is read again.
    spin();
    EXPECT_TRUE(runTask(repository()->contribution(draft.id)).summary.isDraft()) << "asking sends nothing";

    // The list, dashboard and profile are watched and settled before their generations are noted.
    // Otherwise a first load could raise the number and pass for a refresh caused by posting.
    Subscription watchList = scope->contributionsControllerProvider().watch([](const auto&) {});
    Subscription watchDashboard = scope->givingDashboardProvider().watch([](const auto&) {});
    settle(scope->contributionsControllerProvider());
    settle(scope->givingDashboardProvider());
    const quint64 list = scope->contributionsControllerProvider().generation();
    const quint64 dashboard = scope->givingDashboardProvider().generation();
    Subscription member = scope->memberDetailProvider(*draft.memberId).watch([](const auto&) {});
    settle(scope->memberDetailProvider(*draft.memberId));
    const quint64 profile = scope->memberDetailProvider(*draft.memberId).generation();
    // The counts are static and outlive a single action, so they are cleared to make the expected
    // 1 belong to this post.
    Haptics::resetCounts();

    runTask(vm->runPost());
    EXPECT_EQ(toaster().message(), QStringLiteral("Contribution posted"));
    EXPECT_FALSE(toaster().error());
    EXPECT_EQ(Haptics::count(Haptics::Kind::mediumTap), 1);
    EXPECT_FALSE(vm->posting());
    EXPECT_GT(scope->contributionsControllerProvider().generation(), list);
    EXPECT_GT(scope->givingDashboardProvider().generation(), dashboard);
    EXPECT_GT(scope->memberDetailProvider(*draft.memberId).generation(), profile);
    // `runPost` returns before the detail has necessarily been read again, so the hero is polled
    // for up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return vm->hero().value("posted").toBool(); }, 5000)) << "the detail reads the posted gift";
    EXPECT_FALSE(vm->showPostBar());
    EXPECT_FALSE(vm->showMenu());
    // The refreshed lists and dashboards finish their reads before the scope goes.
    settle(scope->contributionsControllerProvider());
    settle(scope->givingDashboardProvider());
    settle(scope->memberDetailProvider(*draft.memberId));
    spin(50);
}

// The model still holds the gift as a draft while the repository already has it posted, so its own
// post is refused. The generations are noted after the outside post, which leaves `runPost` as the
// one step that could change them.
TEST_F(ContributionDetailTest, ARefusedPostToastsAndInvalidatesNothing)
{
    const ContributionSummary draft = first(ContributionStatusKind::draft);
    auto vm = open(draft.id);
    runTask(repository()->postContribution(draft.id));  // elsewhere, behind this screen's back
    const quint64 detail = scope->contributionDetailProvider(draft.id).generation();
    const quint64 list = scope->contributionsControllerProvider().generation();

    runTask(vm->runPost());
    EXPECT_TRUE(toaster().error());
    EXPECT_FALSE(toaster().message().isEmpty());
    EXPECT_EQ(scope->contributionDetailProvider(draft.id).generation(), detail);
    EXPECT_EQ(scope->contributionsControllerProvider().generation(), list);
    EXPECT_FALSE(vm->posting());
}

TEST_F(ContributionDetailTest, DeletingADraftAsksWithItsNumberAndAmountThenLeaves)
{
    const ContributionSummary draft = first(ContributionStatusKind::draft);
    // Puts the gift's page on the router first, so that leaving it after the delete can be seen as
    // a changed location.
    scope->routerProvider().push(QStringLiteral("/contribution/%1").arg(draft.id));
    auto vm = open(draft.id);
    Dialogs& dialogs = scope->dialogsProvider();
    std::optional<bool> done;
    // `runRemove` suspends until the dialog is answered, so it is started here and finished
    // further down. The lambda needs a name: its captures live in the lambda object, not in the
    // coroutine, and must last until the task ends.
    auto drive = [&]() -> QCoro::Task<void> { done = co_await vm->runRemove(); };
    QCoro::Task<void> task = drive();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.current() != nullptr; }, 2000));
    EXPECT_EQ(dialogs.current()->title(), QStringLiteral("Delete draft?"));
    EXPECT_EQ(dialogs.current()->message(), QStringLiteral("Draft %1 (%2) will be deleted.").arg(draft.number, Fmt::money(draft.amount, draft.currency)));
    // Answering resumes the suspended task; `done` stays empty until the removal has finished,
    // which is what the next wait looks for.
    dialogs.current()->answer(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.has_value(); }, 5000));
    EXPECT_TRUE(*done);
    EXPECT_EQ(toaster().message(), QStringLiteral("Draft deleted"));
    EXPECT_NE(scope->routerProvider().location(), QStringLiteral("/contribution/%1").arg(draft.id));
}

}  // namespace
