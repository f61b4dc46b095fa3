/*
 * Checks how the demo repository pages, searches, creates, edits, posts and deletes contributions.
 * The tests send input built by gift() to repo and compare the returned detail with the stored
 * gifts in church(), taking many expected values from the seed instead of fixed numbers. A gift
 * starts as a draft unless post is set; a draft can be edited, posted or deleted, while posted and
 * voided gifts refuse all three. Creating and editing apply different rules to the reference, the
 * method and the currency, so a change to one path must not be copied blindly to the other.
 */
#include "demo_test_kit.h"

#include <algorithm>

namespace {

// Ids from the demo lookups. Payment methods and funds are numbered separately, so kCash and
// kTithe are both 1 without being related. The gaps matter: fund 2 is used below as one that
// cannot be chosen.
constexpr qint64 kCash = 1;
constexpr qint64 kPaybill = 2;
constexpr qint64 kCheque = 4;
constexpr qint64 kTithe = 1;
constexpr qint64 kOfferings = 3;

class DemoContributionsTest : public DemoStoreTest {
protected:
    // Builds a valid gift from member 1 on 12 March 2025 at 11:00. Post and currency are left
    // unset, which gives a draft in KES. It is static so that the lambdas without captures below
    // can call it. A test for a visitor has to clear memberId itself.
    static NewContribution gift(qint64 method, std::optional<QString> reference, QList<NewContributionLine> lines = {{kTithe, 1000}})
    {
        return NewContribution{.memberId = 1,
                               .date = QDateTime(QDate(2025, 3, 12), QTime(11, 0)),
                               .paymentMethodId = method,
                               .reference = std::move(reference),
                               .lines = std::move(lines)};
    }

    // Counts in the store itself, giving the filter tests an expected total that does not pass
    // through the repository's own filtering.
    qsizetype count(const std::function<bool(const DemoGift&)>& pred)
    {
        return std::count_if(church().gifts.cbegin(), church().gifts.cend(), pred);
    }

    // Returns a reference to the stored gift, not a copy, so a test can read its current state
    // again after a refused call.
    const DemoGift& first(const std::function<bool(const DemoGift&)>& pred)
    {
        const auto it = std::find_if(church().gifts.cbegin(), church().gifts.cend(), pred);
        EXPECT_NE(it, church().gifts.cend());
        return *it;
    }

    ContributionSummary summaryOf(qint64 id) { return runTask(repo.contribution(id)).summary; }
};

}  // namespace

TEST_F(DemoContributionsTest, PagesHoldThirtyNewestFirstAndCountTheFilter)
{
    const qsizetype all = church().gifts.size();
    // Asks for 5 and still expects 30, so the last argument does not make a page smaller. The
    // total counts the matches of the filter, not the items on the page.
    const Paged<ContributionSummary> page = runTask(repo.contributions(std::nullopt, 0, "all", 5));
    EXPECT_EQ(page.items.size(), 30);
    EXPECT_EQ(page.total, all);
    for (qsizetype k = 1; k < page.items.size(); ++k)
        EXPECT_GE(page.items[k - 1].date, page.items[k].date);
    // The second argument is an offset in gifts, not a page number: starting 7 before the end
    // leaves 7 items. Starting past the end gives an empty page, not an error.
    const Paged<ContributionSummary> last = runTask(repo.contributions(std::nullopt, int(all) - 7, "all", 30));
    EXPECT_EQ(last.items.size(), 7);
    EXPECT_EQ(runTask(repo.contributions(std::nullopt, int(all) + 5, "all", 30)).items.size(), 0);

    struct Case {
        const char* status;
        qsizetype expected;
    } const cases[] = {
        {"posted", count([](const DemoGift& g) { return g.status == "posted"; })},
        {"draft", count([](const DemoGift& g) { return g.status == "draft"; })},
        {"voided", count([](const DemoGift& g) { return g.status == "voided"; })},
        {"all", all},
        {"something else", all},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runTask(repo.contributions(std::nullopt, 0, c.status, 30)).total, c.expected) << c.status;
    // Without drafts and voided gifts in the seed, the comparisons above could pass as 0 == 0 and
    // prove nothing.
    EXPECT_GT(cases[1].expected, 0);
    EXPECT_GT(cases[2].expected, 0);
}

TEST_F(DemoContributionsTest, TheVoidedFilterAlsoTakesRefundedGifts)
{
    DemoGift& refunded = church().gifts[10];
    // Stops if the seed no longer has a posted gift at this index, since the totals below count on
    // one gift moving from posted to refunded.
    ASSERT_EQ(refunded.status, ContributionStatusKind::posted);
    refunded.status = ContributionStatusKind::refunded;
    const Paged<ContributionSummary> voided = runTask(repo.contributions(std::nullopt, 0, "voided", 30));
    // The predicate looks for "voided" alone, so the refunded gift is the one added to its count.
    EXPECT_EQ(voided.total, count([](const DemoGift& g) { return g.status == "voided"; }) + 1);
    // Looks at the first page only, so the refunded gift has to be among the 30 newest matches.
    EXPECT_TRUE(std::any_of(voided.items.cbegin(), voided.items.cend(), [&](const ContributionSummary& s) { return s.id == refunded.id; }));
    for (const ContributionSummary& s : voided.items)
        EXPECT_TRUE(s.isReversed());
    EXPECT_EQ(runTask(repo.contributions(std::nullopt, 0, "posted", 30)).total, count([](const DemoGift& g) { return g.status == "posted"; }));
}

TEST_F(DemoContributionsTest, SearchLooksAtNumberGiverAndReference)
{
    // Asks for a gift with both a reference and a member, so that one gift can serve the searches
    // by reference, number and giver.
    const DemoGift& withReference = first([](const DemoGift& g) { return g.reference.has_value() && g.memberId; });
    const QString giver = church().giverName(withReference);
    // Adds an anonymous gift so that the search for "anonymous" is sure to have something to find.
    runTask(repo.createContribution([] {
        NewContribution c = gift(kCash, std::nullopt);
        c.isAnonymous = true;
        return c;
    }()));

    struct Case {
        std::optional<QString> search;
        std::function<bool(const ContributionSummary&)> matches;
    } const cases[] = {
        {withReference.reference->toLower(), [&](const ContributionSummary& s) { return s.id == withReference.id; }},
        {"  " + withReference.number.toLower() + " ", [&](const ContributionSummary& s) { return s.id == withReference.id; }},
        {giver.toLower(), [&](const ContributionSummary& s) { return s.giver == giver; }},
        {"anonymous", [](const ContributionSummary& s) { return s.giver == QLatin1String("ANONYMOUS"); }},
        {kDemoWalkInVisitor.toLower(), [](const ContributionSummary& s) { return !s.memberId.has_value(); }},
    };
    for (const Case& c : cases) {
        const Paged<ContributionSummary> page = runTask(repo.contributions(c.search, 0, "all", 30));
        // Needed because the loop below checks nothing on an empty page and would let a search
        // without results pass.
        EXPECT_GE(page.total, 1) << c.search->toStdString();
        for (const ContributionSummary& s : page.items)
            EXPECT_TRUE(c.matches(s)) << c.search->toStdString() << " found " << s.number.toStdString();
    }
    // Blanks alone are no search: the total takes in every stored gift, including the anonymous
    // one added above.
    EXPECT_EQ(runTask(repo.contributions("   ", 0, "all", 30)).total, church().gifts.size());
}

TEST_F(DemoContributionsTest, DetailDerivesBatchPostingAndRecorder)
{
    const QString clerk = inDemoDomain("finance");
    const QString treasurer = inDemoDomain("treasurer");

    // The gift must be posted as well as from a batch, because a draft has neither postedBy nor
    // postedOn.
    const DemoGift& batch = first([](const DemoGift& g) { return g.source == DemoSource::batch && g.status == "posted"; });
    const ContributionDetail b = runTask(repo.contribution(batch.id));
    // Repeats the rule for the batch number: days since 1 January divided by 7 and rounded down,
    // then padded to six digits after the year.
    const qint64 week = QDate(batch.date.date().year(), 1, 1).daysTo(batch.date.date()) / 7;
    EXPECT_EQ(b.batch, QStringLiteral("BAT/%1/%2").arg(batch.date.date().year()).arg(week, 6, 10, QLatin1Char('0')));
    EXPECT_EQ(b.recordedBy, clerk);
    EXPECT_EQ(b.postedBy, treasurer);
    // The posting time is derived from the gift's date, three hours later, and not read from a
    // clock.
    EXPECT_EQ(b.postedOn, batch.date.addSecs(3 * 3600));
    EXPECT_EQ(b.recordedOn, batch.date);
    EXPECT_EQ(b.campus, church().memberById(*batch.memberId).campus.name);
    EXPECT_EQ(b.contributorPhone, church().memberById(*batch.memberId).phone);
    EXPECT_DOUBLE_EQ(b.baseAmount, batch.total());
    EXPECT_EQ(b.lines.size(), batch.lines.size());

    // The last seeded gift is a visitor's. Without a member there is no phone to show, and the
    // campus falls back to the main one.
    const ContributionDetail visitor = runTask(repo.contribution(church().gifts.last().id));
    EXPECT_EQ(visitor.summary.giver, kDemoWalkInVisitor);
    EXPECT_EQ(visitor.campus, QStringLiteral("MAIN CAMPUS"));
    EXPECT_EQ(visitor.contributorPhone, std::nullopt);
    EXPECT_EQ(visitor.recordedBy, std::nullopt);  // came in by M-Pesa
    EXPECT_EQ(visitor.batch, std::nullopt);

    const DemoGift& draft = first([](const DemoGift& g) { return g.status == "draft"; });
    const ContributionDetail d = runTask(repo.contribution(draft.id));
    EXPECT_EQ(d.postedOn, std::nullopt);
    EXPECT_EQ(d.postedBy, std::nullopt);

    // Whole weeks since 1 January: the 20th is in week 2.
    DemoGift january = batch;
    january.id = 5000;
    january.date = QDateTime(QDate(2025, 1, 20), QTime(12, 0));
    church().gifts << january;
    EXPECT_EQ(runTask(repo.contribution(5000)).batch, QStringLiteral("BAT/2025/000002"));

    EXPECT_TRUE(failsWith(repo.contribution(99999), 404, "Contribution not found."));
}

// Each row breaks a single rule, so this test says nothing about which check comes first.
TEST_F(DemoContributionsTest, ARefusedGiftChangesNothing)
{
    const QString taken = *first([](const DemoGift& g) { return g.method.id == kPaybill && g.reference; }).reference;
    struct Case {
        const char* what;
        NewContribution c;
        int status;
        QString message;
    } const cases[] = {
        {"no lines", gift(kCash, std::nullopt, {}), 400, "Add at least one fund with an amount greater than zero."},
        {"a zero line", gift(kCash, std::nullopt, {{kTithe, 100}, {kOfferings, 0}}), 400, "Add at least one fund with an amount greater than zero."},
        {"a negative line", gift(kCash, std::nullopt, {{kTithe, -5}}), 400, "Add at least one fund with an amount greater than zero."},
        {"no reference", gift(kPaybill, std::nullopt), 400, "PAYBILL requires a transaction reference."},
        {"a blank reference", gift(kCheque, "   "), 400, "CHEQUE requires a transaction reference."},
        {"a reference seen before", gift(kPaybill, " " + taken.toLower()), 400, "A contribution with this transaction reference has already been recorded."},
        {"an unknown method", gift(77, "X1"), 400, "Select a payment method."},
        {"an unknown fund", gift(kCash, std::nullopt, {{kTithe, 10}, {2, 10}}), 400, "Select a fund for every line."},
        {"an unknown member", [] {
             NewContribution c = gift(kCash, std::nullopt);
             c.memberId = 4711;
             return c;
         }(),
         404, "Member not found."},
    };
    // Taken once before the loop, so a gift stored by mistake in one row also shows up in the rows
    // after it.
    const qsizetype before = church().gifts.size();
    for (const Case& c : cases) {
        EXPECT_TRUE(failsWith(repo.createContribution(c.c), c.status, c.message)) << c.what;
        EXPECT_EQ(church().gifts.size(), before) << c.what;
    }
}

TEST_F(DemoContributionsTest, ANewGiftIsCleanedUpAndNumbered)
{
    // The next id is the greatest plus one. Reading it from the last gift works because new gifts
    // are appended.
    const qint64 next = church().gifts.last().id + 1;
    // Two lines for the same fund stay separate, so there are three lines, but the summary names
    // each fund once. The amount is 1000 + 250 + 50 = 1300.
    NewContribution c = gift(kPaybill, "  qk12ab ", {{kTithe, 1000}, {kTithe, 250}, {kOfferings, 50}});
    c.post = true;
    const ContributionDetail d = runTask(repo.createContribution(c));
    EXPECT_EQ(d.summary.id, next);
    EXPECT_EQ(d.summary.number, DemoChurch::numbered("PMT", 2025, next));
    EXPECT_EQ(d.reference, QStringLiteral("QK12AB"));
    EXPECT_EQ(d.summary.statusKind, QStringLiteral("posted"));
    EXPECT_EQ(d.postedBy, inDemoDomain("demo"));
    EXPECT_EQ(d.summary.source, QStringLiteral("MOBILE APP"));
    EXPECT_EQ(d.summary.funds, QStringLiteral("TITHE, OFFERINGS"));
    EXPECT_EQ(d.lines.size(), 3);
    EXPECT_DOUBLE_EQ(d.summary.amount, 1300);
    EXPECT_EQ(d.summary.currency, QStringLiteral("KES"));
    EXPECT_EQ(d.summary.date, c.date);

    // The same reference in another case: refused for PAYBILL, fine for a cheque.
    EXPECT_TRUE(failsWith(repo.createContribution(gift(kPaybill, "QK12ab")), 400,
                          "A contribution with this transaction reference has already been recorded."));
    // Uniqueness of the reference depends on the method: a cheque requires one but may repeat a
    // reference already used for PAYBILL.
    EXPECT_EQ(runTask(repo.createContribution(gift(kCheque, "qk12ab"))).reference, QStringLiteral("QK12AB"));

    // Cash needs no reference; one of blanks is kept as the empty text.
    EXPECT_EQ(runTask(repo.createContribution(gift(kCash, "   "))).reference, QString());
    // An unset reference stays unset, so it can still be told apart from one that was entered as
    // blanks.
    EXPECT_EQ(runTask(repo.createContribution(gift(kCash, std::nullopt))).reference, std::nullopt);
}

TEST_F(DemoContributionsTest, GiverCurrencyAndAnonymity)
{
    NewContribution usd = gift(kCash, std::nullopt, {{kTithe, 100}});
    usd.currencyId = 2;
    const ContributionDetail dollars = runTask(repo.createContribution(usd));
    EXPECT_EQ(dollars.summary.currency, QStringLiteral("USD"));
    // The base amount equals the amount given, so the demo does not convert dollars to shillings.
    EXPECT_DOUBLE_EQ(dollars.baseAmount, 100);
    EXPECT_EQ(dollars.summary.statusKind, QStringLiteral("draft"));
    // When creating, an unknown currency falls back to KES. When editing, it leaves the draft's
    // currency as it was.
    usd.currencyId = 99;
    EXPECT_EQ(runTask(repo.createContribution(usd)).summary.currency, QStringLiteral("KES"));

    NewContribution anonymous = gift(kCash, std::nullopt);
    anonymous.isAnonymous = true;
    anonymous.contributorName = "someone";
    // Anonymity changes the giver shown but keeps the link to the member. The name typed in is
    // dropped, so it does not remain in the store.
    const ContributionDetail a = runTask(repo.createContribution(anonymous));
    EXPECT_EQ(a.summary.giver, QStringLiteral("ANONYMOUS"));
    EXPECT_EQ(a.summary.memberId, 1);
    EXPECT_EQ(church().gifts.last().contributorName, std::nullopt);

    NewContribution walkIn = gift(kCash, std::nullopt);
    walkIn.memberId = std::nullopt;
    walkIn.contributorName = " jane doe";
    const ContributionDetail w = runTask(repo.createContribution(walkIn));
    // The name is put in upper case but not trimmed, unlike the reference, so the leading blank is
    // still there.
    EXPECT_EQ(w.summary.giver, QStringLiteral(" JANE DOE"));
    EXPECT_EQ(w.campus, QStringLiteral("MAIN CAMPUS"));
    walkIn.contributorName = std::nullopt;
    EXPECT_EQ(runTask(repo.createContribution(walkIn)).summary.giver, QStringLiteral("VISITOR"));
}

TEST_F(DemoContributionsTest, IdsFollowTheGreatestIdNotTheCount)
{
    const ContributionDetail draft = runTask(repo.createContribution(gift(kCash, std::nullopt)));
    runTask(repo.deleteContribution(draft.summary));
    EXPECT_TRUE(failsWith(repo.contribution(draft.summary.id), 404, "Contribution not found."));
    // The deleted draft had the greatest id, so the next gift gets the same id again. An id is
    // therefore no lasting proof of which gift is meant.
    EXPECT_EQ(runTask(repo.createContribution(gift(kCash, std::nullopt))).summary.id, draft.summary.id);

    // A hole lower down is not filled.
    const qint64 greatest = church().gifts.last().id;
    // Lowers the count without touching the greatest id. With ids 1 to n, the count plus one would
    // now be n, an id already in use.
    church().gifts.removeAt(0);
    EXPECT_EQ(runTask(repo.createContribution(gift(kCash, std::nullopt))).summary.id, greatest + 1);
}

TEST_F(DemoContributionsTest, OnlyDraftsAreChangedPostedOrDeleted)
{
    const DemoGift& posted = first([](const DemoGift& g) { return g.status == "posted"; });
    const DemoGift& voided = first([](const DemoGift& g) { return g.status == "voided"; });
    const ContributionDetail postedDetail = runTask(repo.contribution(posted.id));
    const ContributionDetail voidedDetail = runTask(repo.contribution(voided.id));
    struct Case {
        const DemoGift& gift;
        const ContributionDetail& detail;
    } const cases[] = {{posted, postedDetail}, {voided, voidedDetail}};
    for (const Case& c : cases) {
        // Copies number and status before the calls, so that the last check compares the stored
        // gift with its state before the refusals.
        const QString n = c.gift.number;
        const QString s = c.gift.status;
        EXPECT_TRUE(failsWith(repo.updateContribution(c.detail, gift(kCash, std::nullopt)), 400, n + " is " + s + "; only drafts can be changed."));
        EXPECT_TRUE(failsWith(repo.postContribution(c.gift.id), 400, "Contribution " + n + " is already " + s + "."));
        EXPECT_TRUE(failsWith(repo.deleteContribution(c.detail.summary), 400, n + " is " + s + "; only drafts can be deleted."));
        EXPECT_EQ(c.gift.status, s);
    }
    ContributionSummary missing = postedDetail.summary;
    missing.id = 99999;
    EXPECT_TRUE(failsWith(repo.postContribution(99999), 404, "Contribution not found."));
    EXPECT_TRUE(failsWith(repo.deleteContribution(missing), 404, "Contribution not found."));
    ContributionDetail missingDetail = postedDetail;
    missingDetail.summary.id = 99999;
    // The gift has no lines, which would be refused with 400, yet 404 is expected: the
    // contribution is looked up before the new values are checked.
    EXPECT_TRUE(failsWith(repo.updateContribution(missingDetail, gift(kCash, std::nullopt, {})), 404, "Contribution not found."));
}

TEST_F(DemoContributionsTest, PostingADraftRecordsWhoAndWhen)
{
    const ContributionDetail draft = runTask(repo.createContribution(gift(kCash, std::nullopt)));
    const ContributionDetail posted = runTask(repo.postContribution(draft.summary.id));
    EXPECT_EQ(posted.summary.statusKind, QStringLiteral("posted"));
    EXPECT_EQ(posted.postedBy, inDemoDomain("demo"));
    // The draft is dated 11:00, so the posting time is 14:00 on the same day. A draft posted later
    // follows the same rule as the seeded gifts.
    EXPECT_EQ(posted.postedOn, draft.summary.date.addSecs(3 * 3600));
    EXPECT_TRUE(failsWith(repo.postContribution(draft.summary.id), 400, "Contribution " + draft.summary.number + " is already posted."));
}

TEST_F(DemoContributionsTest, EditingADraftNeitherAsksForNorChecksTheReference)
{
    const QString taken = *first([](const DemoGift& g) { return g.method.id == kPaybill && g.reference; }).reference;
    NewContribution c = gift(kPaybill, "NEW1");
    c.currencyId = 3;
    const ContributionDetail draft = runTask(repo.createContribution(c));
    // Remembers the draft's place in the list, so the checks below can show that an edit replaces
    // it there instead of removing and appending it.
    const qsizetype at = church().gifts.size() - 1;

    // Another gift's reference, an unknown method and currency: the method and currency stay.
    NewContribution edit = gift(99, taken.toLower(), {{kOfferings, 70}});
    edit.currencyId = 42;
    edit.memberId = 2;
    const ContributionDetail edited = runTask(repo.updateContribution(draft, edit));
    EXPECT_EQ(edited.summary.id, draft.summary.id);
    EXPECT_EQ(edited.summary.number, draft.summary.number);
    // The reference is still put in upper case, although it is not compared with those of other
    // gifts. Creating a PAYBILL gift with it would be refused.
    EXPECT_EQ(edited.reference, taken);
    EXPECT_EQ(edited.summary.paymentMethod, QStringLiteral("PAYBILL"));
    EXPECT_EQ(edited.summary.currency, QStringLiteral("GBP"));
    EXPECT_EQ(edited.summary.memberId, 2);
    EXPECT_EQ(edited.summary.funds, QStringLiteral("OFFERINGS"));
    EXPECT_EQ(church().gifts[at].id, draft.summary.id);

    // A PAYBILL draft may lose its reference; a bad line or member changes nothing.
    const ContributionDetail bare = runTask(repo.updateContribution(edited, gift(kPaybill, std::nullopt)));
    EXPECT_EQ(bare.reference, std::nullopt);
    EXPECT_TRUE(failsWith(repo.updateContribution(bare, gift(kPaybill, "Z", {{kTithe, 0}})), 400,
                          "Add at least one fund with an amount greater than zero."));
    EXPECT_TRUE(failsWith(repo.updateContribution(bare, gift(kPaybill, "Z", {{5, 10}})), 400, "Select a fund for every line."));
    NewContribution stranger = gift(kPaybill, "Z");
    stranger.memberId = 4711;
    EXPECT_TRUE(failsWith(repo.updateContribution(bare, stranger), 404, "Member not found."));
    // The refused edits carried the reference "Z", and one named another member. The stored gift
    // still has what the last accepted edit gave it: no reference, and member 1 from gift().
    EXPECT_EQ(church().gifts[at].reference, std::nullopt);
    EXPECT_EQ(church().gifts[at].memberId, 1);

    // Saving the edit with post set posts it.
    NewContribution post = gift(kCash, std::nullopt);
    post.post = true;
    // Editing and posting happen in one call here, with the same result as postContribution: the
    // demo user is recorded as the one who posted. The source remains that of the creation.
    const ContributionDetail done = runTask(repo.updateContribution(bare, post));
    EXPECT_EQ(done.summary.statusKind, QStringLiteral("posted"));
    EXPECT_EQ(done.postedBy, inDemoDomain("demo"));
    EXPECT_EQ(done.summary.source, QStringLiteral("MOBILE APP"));
}
