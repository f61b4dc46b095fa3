/*
 * Drives the gift form as a user would: open it, fill in giver, method and lines, then save. Tests
 * read `contribution()` to see what a save would send without sending it, and call `runSave()` for
 * the real thing, judging it by the toast, the route, the repository and the provider generations.
 * Id 0 opens a new gift, and another id opens a stored draft. Code lists are swapped before the
 * form opens, since its starting choices come from them.
 */
#include "ui/features/giving/contribution_form_view_model.h"

#include "core/platform/haptics.h"
#include "core/utils/fmt.h"
#include "data/repositories/church_repository.h"
#include "ui/features/shared/member_picker/member_picker.h"

#include "giving_fixture.h"

#include "support/gift_line_cases.h"
#include "support/row_changes.h"

#include <QRegularExpression>

namespace {

class ContributionFormTest : public GivingTest {
protected:
    // `member` is the raw text of the route's query, not a checked id. The wait ends at the first
    // state other than Loading; a timeout is recorded as a failure but the form is still returned,
    // so tests that depend on the Form state assert it themselves.
    std::unique_ptr<ContributionFormViewModel> open(qint64 id = 0, QString member = QString())
    {
        auto form = std::make_unique<ContributionFormViewModel>(giving());
        form->open(id, member);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->state() != ContributionFormViewModel::State::Loading; }, 5000));
        return form;
    }

    // The code lists as the test wants them, in place of the demo church's.
    void useLookups(const std::function<void(Lookups&)>& change)
    {
        // The lists must be watched and settled first, because their present value is copied,
        // changed and put back as a whole. A second call in the same test therefore starts from
        // the lists the first one left.
        AsyncProvider<Lookups>& lookups = scope->lookupsProvider();
        keepLookups = lookups.watch([](const auto&) {});
        settle(lookups);
        Lookups changed = lookups.state().value();
        change(changed);
        lookups.setValue(changed);
    }

    // Takes from the first ten active members, so the index must lie within what that page
    // returns. Different indexes stand for different people where a test needs two.
    MemberSummary member(int index)
    {
        return runTask(repository()->members(MemberFilter::active, std::nullopt, 10)).items.at(index);
    }

    // Clears the post flag on its own copy, so the result is a draft whatever the caller asked
    // for.
    qint64 draftFor(NewContribution c)
    {
        c.post = false;
        return runTask(repository()->createContribution(c)).summary.id;
    }

    // A gift of 1,500 to fund 1 by method 1, dated a day before the fixture's clock. The three
    // parameters are the ways to name a giver: a member id, a typed name or the anonymous flag; a
    // test sets the one it is about.
    NewContribution gift(std::optional<qint64> memberId, std::optional<QString> visitor = std::nullopt, bool anonymous = false)
    {
        return NewContribution{.memberId = memberId,
                               .contributorName = visitor,
                               .isAnonymous = anonymous,
                               .date = clock->now().addDays(-1),
                               .paymentMethodId = 1,
                               .currencyId = std::nullopt,
                               .reference = std::nullopt,
                               .lines = {NewContributionLine{.fundId = 1, .amount = 1500}},
                               .post = false};
    }

    // Held as a member so that the lookups stay watched after `useLookups` returns, until another
    // call replaces it or the fixture goes.
    Subscription keepLookups;
};

// Pins every starting choice in one place, then shows how the labels follow the post switch and
// the payment method. The other tests lean on these defaults, such as the single TITHE line and
// the PAYBILL method.
TEST_F(ContributionFormTest, ANewGiftStartsFromTheDefaults)
{
    auto form = open();
    ASSERT_EQ(form->state(), ContributionFormViewModel::State::Form);
    EXPECT_EQ(form->title(), QStringLiteral("Record a gift"));
    EXPECT_EQ(form->giverKind(), ContributionFormViewModel::GiverKind::Member);
    ASSERT_TRUE(form->paymentMethod());
    EXPECT_EQ(form->paymentMethod()->name, QStringLiteral("PAYBILL")) << "the first mobile-money method";
    ASSERT_TRUE(form->currency());
    EXPECT_EQ(form->currency()->code, QStringLiteral("KES"));
    ASSERT_EQ(form->lineDrafts().size(), 1);
    EXPECT_EQ(form->lineDrafts()[0].fund->name, QStringLiteral("TITHE"));
    EXPECT_TRUE(form->post());
    EXPECT_EQ(form->saveLabel(), QStringLiteral("Post KES 0"));
    EXPECT_TRUE(form->showReference());
    EXPECT_EQ(form->referenceLabel(), QStringLiteral("M-Pesa code *"));
    EXPECT_EQ(form->referenceHint(), QStringLiteral("e.g. SJK2AB3CD4"));
    EXPECT_TRUE(form->showCurrency()) << "the demo church keeps two currencies";
    EXPECT_EQ(form->firstDate(), QDate(2024, 1, 1));
    EXPECT_EQ(form->lastDate(), clock->now());

    form->setPost(false);
    EXPECT_EQ(form->saveLabel(), QStringLiteral("Save draft"));
    EXPECT_EQ(form->postNote(), QStringLiteral("Saved as a draft you can review and post later."));
    // The reference field follows the method: mobile money asks for an M-Pesa code with a sample,
    // a bank transfer for a reference number without one, and cash hides the field.
    form->chooseMethod(5);  // bank transfer
    EXPECT_EQ(form->referenceLabel(), QStringLiteral("Reference number *"));
    EXPECT_EQ(form->referenceHint(), QString());
    form->chooseMethod(1);  // cash
    EXPECT_FALSE(form->showReference());
}

// Each step must report exactly one row change, which keeps the other rows untouched while the
// user types. `take()` gives the changes since the previous call.
TEST_F(ContributionFormTest, ALineAddedTypedInOrRemovedTouchesOnlyThatLine)
{
    auto form = open();
    RowChanges changes(form->linesModel());
    form->addLine();
    EXPECT_EQ(changes.take(), QStringList{"inserted 1-1"});
    // Lines are addressed by key, not by position. Once the first line is removed the second moves
    // from row 1 to row 0, yet its key stays good.
    const int first = form->lineDrafts()[0].key;
    const int second = form->lineDrafts()[1].key;
    form->setLineAmount(second, QStringLiteral("250"));
    EXPECT_EQ(changes.take(), QStringList{"changed 1"});
    form->removeLine(first);
    EXPECT_EQ(changes.take(), QStringList{"removed 0-0"});
    ASSERT_EQ(form->lines().size(), 1);
    EXPECT_EQ(form->lines()[0].toMap().value("amountText").toString(), QStringLiteral("250"));
}

// Grouping commas and outer spaces are ignored, so "1,500.50" reads as 1500.5 and " 2,000 " as
// 2000. Text that is not one number, like "1.2.3", counts as 0 and is not cut down to its readable
// start.
TEST_F(ContributionFormTest, AmountsAreReadAsTypedAndOnlyAPositiveOneCounts)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {{"1,500.50", 1500.5}, {"1500", 1500}, {" 2,000 ", 2000}, {"1.2.3", 0}, {"", 0}, {"abc", 0}, {".5", 0.5}};
    auto form = open();
    const int key = form->lineDrafts()[0].key;
    for (const auto& c : cases) {
        form->setLineAmount(key, QLatin1String(c.text));
        EXPECT_DOUBLE_EQ(form->lineDrafts()[0].value(), c.value) << c.text;
    }
    form->setLineAmount(key, QStringLiteral("1.2.3"));
    // An anonymous giver needs no member, which takes that requirement out of the way of the
    // amount error checked below.
    form->setGiverKind(ContributionFormViewModel::GiverKind::Anonymous);
    runTask(form->runSave());
    EXPECT_EQ(form->lines()[0].toMap().value("amountError").toString(), QStringLiteral("Enter an amount"));
    EXPECT_EQ(toaster().message(), QStringLiteral("Please complete the highlighted fields."));
    // The anchors make the pattern cover the whole text; without them "12a" would match on its
    // "12" alone.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + ContributionFormViewModel::amountPattern + QStringLiteral("$")).match(QStringLiteral("1,500.50")).hasMatch());
    EXPECT_FALSE(QRegularExpression(QStringLiteral("^") + ContributionFormViewModel::amountPattern + QStringLiteral("$")).match(QStringLiteral("12a")).hasMatch());

    form->setLineAmount(key, QStringLiteral("1,500.50"));
    form->addLine();
    // 1,500.50 and 99.5 add up to exactly 1,600, so the total shows no decimals, and the save
    // label must carry the same figure.
    form->setLineAmount(form->lineDrafts()[1].key, QStringLiteral("99.5"));
    EXPECT_EQ(form->totalText(), QStringLiteral("KES 1,600"));
    EXPECT_EQ(form->saveLabel(), QStringLiteral("Post KES 1,600"));
}

// The cases come from a shared table: amounts as typed, the amounts expected to be kept, and their
// total. What the user sees as the total and what is sent must both agree with it.
TEST_F(ContributionFormTest, TheTotalShowsTheLinesAsTheyWillBeKept)
{
    for (const GiftLineCase& t : giftLineCases()) {
        SCOPED_TRACE(t.what);
        auto form = open();
        form->setGiverKind(ContributionFormViewModel::GiverKind::Anonymous);
        // Every line gets the same first fund, so the cases differ only in their amounts.
        const QVariant fund = form->fundItems().first().toMap().value("key");
        for (qsizetype i = 0; i < t.typed.size(); ++i) {
            // A new form already has one line, so only the second and later amounts need another.
            if (i > 0)
                form->addLine();
            const int key = form->lineDrafts()[i].key;
            form->setLineFund(key, fund);
            form->setLineAmount(key, QString::number(t.typed.at(i)));
        }
        // No kept amounts means the lines are refused: the total stays at zero and saving ends in
        // an amount error.
        if (!t.kept) {
            EXPECT_EQ(form->total(), 0.0);
            EXPECT_EQ(form->totalText(), QStringLiteral("KES 0"));
            runTask(form->runSave());
            EXPECT_EQ(form->lines()[0].toMap().value("amountError").toString(), QStringLiteral("Enter an amount"));
            EXPECT_EQ(toaster().message(), QStringLiteral("Please complete the highlighted fields."));
            continue;
        }
        // Compared exactly on purpose of the check: a sum of doubles left unrounded, as 0.1 + 0.2
        // is, would differ from the figure expected.
        EXPECT_EQ(form->total(), t.total);
        EXPECT_EQ(form->totalText(), Fmt::money(t.total, QStringLiteral("KES")));
        QList<double> sent;
        for (const NewContributionLine& line : form->contribution().lines)
            sent << line.amount;
        EXPECT_EQ(sent, *t.kept);
    }
}

// Hiding the field must not lose the value: a single currency is still sent by its id. With no
// currencies at all the id is left empty, and KES serves only as the code for showing amounts.
TEST_F(ContributionFormTest, OneCurrencyHidesTheFieldAndNoneSavesNoneInShillings)
{
    useLookups([](Lookups& l) { l.currencies = {l.currencies.first()}; });
    auto one = open();
    EXPECT_FALSE(one->showCurrency());
    ASSERT_TRUE(one->currency());
    EXPECT_EQ(one->contribution().currencyId, one->currency()->id);

    useLookups([](Lookups& l) { l.currencies.clear(); });
    auto none = open();
    EXPECT_FALSE(none->showCurrency());
    EXPECT_FALSE(none->currency());
    EXPECT_EQ(none->contribution().currencyId, std::nullopt);
    EXPECT_EQ(none->currencyCode(), QStringLiteral("KES"));
    EXPECT_EQ(none->totalText(), QStringLiteral("KES 0"));
}

TEST_F(ContributionFormTest, WithoutPaymentMethodsNothingCanBeSaved)
{
    useLookups([](Lookups& l) { l.paymentMethods.clear(); });
    auto form = open();
    form->setGiverKind(ContributionFormViewModel::GiverKind::Anonymous);
    // A valid amount and an anonymous giver are filled in, so neither of them is the reason the
    // save is refused.
    form->setLineAmount(form->lineDrafts()[0].key, QStringLiteral("100"));
    Haptics::resetCounts();
    // A page of one row is enough, as only the total matters. Counting all statuses would reveal a
    // new gift whether it was stored as a draft or posted.
    const qint64 total = runTask(repository()->contributions(std::nullopt, 0, ContributionStatusFilter::all, 1)).total;
    runTask(form->runSave());
    EXPECT_EQ(toaster().message(), QStringLiteral("Please complete the highlighted fields."));
    EXPECT_TRUE(toaster().error());
    EXPECT_EQ(Haptics::count(Haptics::Kind::mediumTap), 1);
    EXPECT_EQ(runTask(repository()->contributions(std::nullopt, 0, ContributionStatusFilter::all, 1)).total, total);
}

// Each kind of giver keeps its own input while another is shown, so a user who switches by mistake
// need not type or pick again. What is sent is narrowed later, by the kind chosen at that time.
TEST_F(ContributionFormTest, SwitchingTheGiverKeepsTheTypedNameAndTheChosenMember)
{
    auto form = open();
    form->setMember(member(0));
    form->setGiverKind(ContributionFormViewModel::GiverKind::Visitor);
    form->setVisitorName(QStringLiteral("Mary Atieno"));
    form->setGiverKind(ContributionFormViewModel::GiverKind::Member);
    form->setGiverKind(ContributionFormViewModel::GiverKind::Visitor);
    EXPECT_EQ(form->visitorName(), QStringLiteral("Mary Atieno"));
    EXPECT_TRUE(form->memberChosen());
}

TEST_F(ContributionFormTest, TheMemberQueryIsAWholeNumberOrNoMember)
{
    const MemberSummary giver = member(1);
    auto chosen = open(0, QString::number(giver.id));
    // The member is fetched separately and may arrive after the form has left Loading, so it needs
    // a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen->memberChosen(); }, 5000));
    EXPECT_EQ(chosen->member()->id, giver.id);
    EXPECT_EQ(chosen->memberText(), Fmt::title(giver.fullName) + QStringLiteral("  ·  ") + giver.memberNumber);

    // The first three texts are not whole numbers, "12x" and "1.5" being ones a lenient parser
    // might cut to 12 and 1. "999999" is well formed but must find no member.
    for (const char* bad : {"12x", "1.5", "abc", "999999"}) {
        auto form = open(0, QLatin1String(bad));
        // Gives a lookup time to finish, so the check does not pass merely because nothing has
        // been tried yet.
        spin(20);
        EXPECT_FALSE(form->memberChosen()) << bad;
    }
}

// The sheet's answers are queued before the picker runs, one for each run. The last address asked
// for proves that the member picker was the sheet opened.
TEST_F(ContributionFormTest, TheMemberFieldTakesWhomThePickerGivesBack)
{
    auto form = open();
    const MemberSummary giver = member(2);
    answers->queue(QVariant());  // dismissed: nothing changes
    runTask(form->runChooseMember());
    EXPECT_FALSE(form->memberChosen());
    answers->queue(QVariant::fromValue(giver));
    runTask(form->runChooseMember());
    ASSERT_TRUE(form->memberChosen());
    EXPECT_EQ(form->member()->id, giver.id);
    EXPECT_EQ(answers->asked.last(), memberPickerSheetUrl);
}

// Fills in a member and a visitor's name together, then switches the kind: each time only the
// matching giver may be sent, and the others must be empty.
TEST_F(ContributionFormTest, WhatASaveSendsForEachGiver)
{
    auto form = open();
    const MemberSummary giver = member(0);
    form->setMember(giver);
    form->setLineAmount(form->lineDrafts()[0].key, QStringLiteral("2,500"));
    // The spaces around the reference and the name are there to show that both are trimmed when
    // sent.
    form->setReferenceText(QStringLiteral("  SJK2AB3CD4 "));
    form->setVisitorName(QStringLiteral("  Mary Atieno "));

    NewContribution sent = form->contribution();
    EXPECT_EQ(sent.memberId, giver.id);
    EXPECT_EQ(sent.contributorName, std::nullopt);
    EXPECT_FALSE(sent.isAnonymous);
    // No method was chosen, so this is the default picked when the form opened.
    EXPECT_EQ(sent.paymentMethodId, 2);
    EXPECT_EQ(sent.reference, QStringLiteral("SJK2AB3CD4"));
    ASSERT_EQ(sent.lines.size(), 1);
    EXPECT_EQ(sent.lines[0].fundId, 1);
    EXPECT_EQ(sent.lines[0].amount, 2500);
    EXPECT_TRUE(sent.post);
    EXPECT_EQ(sent.date, clock->now());

    form->setGiverKind(ContributionFormViewModel::GiverKind::Visitor);
    sent = form->contribution();
    EXPECT_EQ(sent.memberId, std::nullopt);
    EXPECT_EQ(sent.contributorName, QStringLiteral("Mary Atieno"));
    EXPECT_FALSE(sent.isAnonymous);

    form->setGiverKind(ContributionFormViewModel::GiverKind::Anonymous);
    form->chooseMethod(1);  // cash: the reference field hides, the typed reference still goes
    sent = form->contribution();
    EXPECT_EQ(sent.memberId, std::nullopt);
    EXPECT_EQ(sent.contributorName, std::nullopt);
    EXPECT_TRUE(sent.isAnonymous);
    EXPECT_EQ(sent.reference, QStringLiteral("SJK2AB3CD4"));
}

TEST_F(ContributionFormTest, SavingANewGiftRefreshesWhatShowsItAndOpensItsDetail)
{
    auto form = open();
    const MemberSummary giver = member(0);
    form->setMember(giver);
    form->setGiverKind(ContributionFormViewModel::GiverKind::Visitor);  // a chosen member is still refreshed
    form->setVisitorName(QStringLiteral("walk-in guest"));
    // Cash shows no reference field, so the gift can be saved without a code.
    form->chooseMethod(1);
    form->setLineAmount(form->lineDrafts()[0].key, QStringLiteral("1,000"));
    Subscription profile = scope->memberDetailProvider(giver.id).watch([](const auto&) {});
    Subscription watchList = scope->contributionsControllerProvider().watch([](const auto&) {});
    Subscription watchHome = scope->mainDashboardProvider().watch([](const auto&) {});
    Subscription watchGiving = scope->givingDashboardProvider().watch([](const auto&) {});
    // All four providers finish loading before their generations are noted, so a later rise comes
    // from the save. The array keeps the order list, main dashboard, giving dashboard, profile,
    // which the indexes below rely on.
    settle(scope->memberDetailProvider(giver.id));
    settle(scope->contributionsControllerProvider());
    settle(scope->mainDashboardProvider());
    settle(scope->givingDashboardProvider());
    const quint64 before[] = {scope->contributionsControllerProvider().generation(), scope->mainDashboardProvider().generation(),
                              scope->givingDashboardProvider().generation(), scope->memberDetailProvider(giver.id).generation()};
    runTask(form->runSave());

    ASSERT_FALSE(toaster().error()) << toaster().message().toStdString();
    // The beginning of the message and the id in the route are not known beforehand, so only the
    // fixed end of the one and the fixed start of the other are checked.
    EXPECT_TRUE(toaster().message().endsWith(QStringLiteral(" · KES 1,000 posted")));
    EXPECT_GT(scope->contributionsControllerProvider().generation(), before[0]);
    EXPECT_GT(scope->mainDashboardProvider().generation(), before[1]);
    EXPECT_GT(scope->givingDashboardProvider().generation(), before[2]);
    EXPECT_GT(scope->memberDetailProvider(giver.id).generation(), before[3]);
    EXPECT_TRUE(scope->routerProvider().location().startsWith(QStringLiteral("/contribution/")));
    EXPECT_FALSE(form->saving());
}

// A draft stored with the name "anonymous" but without the flag opens just like a flagged one,
// with the name left blank. Any other name makes a visitor and is shown in title case: "JOHN
// KAMAU" becomes "John Kamau".
TEST_F(ContributionFormTest, AVisitorsOrAnonymousDraftOpensWithItsGiver)
{
    const qint64 anonymous = draftFor(gift(std::nullopt, std::nullopt, true));
    const qint64 named = draftFor(gift(std::nullopt, QStringLiteral("anonymous")));  // a name, in any case
    const qint64 visitor = draftFor(gift(std::nullopt, QStringLiteral("JOHN KAMAU")));
    const struct {
        qint64 id;
        ContributionFormViewModel::GiverKind kind;
        const char* name;
    } cases[] = {{anonymous, ContributionFormViewModel::GiverKind::Anonymous, ""},
                 {named, ContributionFormViewModel::GiverKind::Anonymous, ""},
                 {visitor, ContributionFormViewModel::GiverKind::Visitor, "John Kamau"}};
    for (const auto& c : cases) {
        auto form = open(c.id);
        ASSERT_EQ(form->state(), ContributionFormViewModel::State::Form);
        EXPECT_EQ(form->giverKind(), c.kind) << c.id;
        EXPECT_EQ(form->visitorName(), QLatin1String(c.name)) << c.id;
        EXPECT_FALSE(form->post()) << "a draft is not posted unless asked";
        EXPECT_EQ(form->saveLabel(), QStringLiteral("Save changes"));
        EXPECT_TRUE(form->title().startsWith(QStringLiteral("Edit draft ")));
        ASSERT_EQ(form->lineDrafts().size(), 1);
        // The stored 1500 comes back as plain text, without a grouping comma or decimals, ready to
        // be edited.
        EXPECT_EQ(form->lineDrafts()[0].amountText, QStringLiteral("1500"));
        EXPECT_EQ(form->paymentMethod()->name, QStringLiteral("CASH"));
    }
}

TEST_F(ContributionFormTest, ADraftWhoseFundIsGoneStopsAtChooseAFund)
{
    const qint64 id = draftFor(gift(std::nullopt, std::nullopt, true));
    // The fund is dropped from the lists only after the draft was stored with it. The line's fund
    // id then matches nothing, and the form must leave the fund empty instead of slipping in a
    // default that would move the money.
    useLookups([](Lookups& l) { l.funds.removeIf([](const LookupItem& f) { return f.id == 1; }); });
    auto form = open(id);
    ASSERT_EQ(form->lineDrafts().size(), 1);
    EXPECT_FALSE(form->lineDrafts()[0].fund);
    runTask(form->runSave());
    EXPECT_EQ(form->lines()[0].toMap().value("fundError").toString(), QStringLiteral("Choose a fund"));
    EXPECT_EQ(toaster().message(), QStringLiteral("Please complete the highlighted fields."));
}

TEST_F(ContributionFormTest, MovingADraftToAnotherMemberRefreshesBothProfiles)
{
    const MemberSummary before = member(0);
    const MemberSummary after = member(1);
    const qint64 id = draftFor(gift(before.id));
    // The detail and edit pages are stacked as a user would reach them, so that going back after
    // the save has the detail to land on.
    scope->routerProvider().push(QStringLiteral("/contribution/%1").arg(id));
    scope->routerProvider().push(QStringLiteral("/contribution/%1/edit").arg(id));
    auto form = open(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->memberChosen(); }, 5000));
    EXPECT_EQ(form->member()->id, before.id);

    // Both profiles are loaded beforehand, so each generation noted below can rise only through a
    // later refresh.
    Subscription a = scope->memberDetailProvider(before.id).watch([](const auto&) {});
    Subscription b = scope->memberDetailProvider(after.id).watch([](const auto&) {});
    settle(scope->memberDetailProvider(before.id));
    settle(scope->memberDetailProvider(after.id));
    const quint64 oldProfile = scope->memberDetailProvider(before.id).generation();
    const quint64 newProfile = scope->memberDetailProvider(after.id).generation();

    form->setMember(after);
    runTask(form->runSave());
    ASSERT_FALSE(toaster().error()) << toaster().message().toStdString();
    EXPECT_TRUE(toaster().message().endsWith(QStringLiteral(" saved as draft")));
    EXPECT_GT(scope->memberDetailProvider(after.id).generation(), newProfile);
    // The saved gift no longer names the old member, so the form has to refresh the giver it was
    // opened with as well as the new one; otherwise the old profile would go on showing the gift.
    EXPECT_GT(scope->memberDetailProvider(before.id).generation(), oldProfile);
    EXPECT_EQ(runTask(repository()->contribution(id)).summary.memberId, after.id);
    EXPECT_EQ(scope->routerProvider().location(), QStringLiteral("/contribution/%1").arg(id)) << "an edit goes back to its detail";
}

// A gift keeps at least one line. Removing is refused by `removeLine` itself and not just hidden
// by `canRemoveLines`, so the last call changes nothing.
TEST_F(ContributionFormTest, RemovingLinesStopsAtOne)
{
    auto form = open();
    EXPECT_FALSE(form->canRemoveLines());
    form->addLine();
    EXPECT_TRUE(form->canRemoveLines());
    EXPECT_FALSE(form->lineDrafts()[1].fund) << "a split line starts without a fund";
    // Removes the first line, which leaves the added one as the only line; the rule protects
    // whichever line is last, not the original.
    form->removeLine(form->lineDrafts()[0].key);
    EXPECT_EQ(form->lineDrafts().size(), 1);
    EXPECT_FALSE(form->canRemoveLines());
    form->removeLine(form->lineDrafts()[0].key);
    EXPECT_EQ(form->lineDrafts().size(), 1);
}

}  // namespace
