/*
 * Exercises the repository for contributions on an SQLite store, from creating and importing gifts
 * through changing, posting and deleting them to listing and searching. Tests drive the repository
 * through tasks and then check both the returned detail and the rows read back by plain SQL, so a
 * wrong write cannot hide behind a matching read. States the repository would refuse to make, such
 * as voided gifts or rows from a sync, are written straight into the tables. Time comes from a
 * settable clock that stands on 15 March 2026, which is why numbers, stamps and future-date checks
 * have fixed answers. A second fixture builds on the first and adds four rows with chosen dates
 * and statuses for the list tests.
 */
#include "local_repo_fixture.h"

#include "support/gift_line_cases.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

class LocalContributionsTest : public LocalRepoTest {
protected:
    // The base set-up has to come first, since the lookups and the new member work on what it
    // prepares. Ids are found by kind and code, so the tests do not depend on the row ids that the
    // lookups happen to have.
    void SetUp() override
    {
        LocalRepoTest::SetUp();
        tithe = lookupId("fund", "001");
        offerings = lookupId("fund", "003");
        building = lookupId("fund", "006");
        cash = lookupId("payment_method", "001");
        paybill = lookupId("payment_method", "002");
        mobile = lookupId("payment_method", "003");
        kes = lookupId("currency", "KES");
        usd = lookupId("currency", "USD");
        member = addMember("JOHN", "SMITH", "KAMAU", "254700111222");
    }

    // A cash gift of 100 to the tithe by a typed visitor, today at 9:00.
    NewContribution gift() const
    {
        // This is the smallest input that passes the checks: cash needs no reference, and 9:00 is
        // not later than the test clock. The post flag is left alone, so the result is a draft.
        // Tests change one thing on a copy of it.
        return NewContribution{.contributorName = QStringLiteral("Visitor One"),
                               .date = QDateTime(QDate(2026, 3, 15), QTime(9, 0), Qt::LocalTime),
                               .paymentMethodId = cash,
                               .lines = {{.fundId = tithe, .amount = 100.0}}};
    }

    // Runs the task to its end and hands back the detail. A refusal comes out as an exception,
    // which is what refusal() and EXPECT_NO_THROW rely on.
    ContributionDetail create(const NewContribution& c) const { return runTask(repo->createContribution(c)); }

    // One table row by column name. A NULL and a column name that is not in the row both give an
    // invalid QVariant, so a check with isNull() depends on the column being spelled as in the
    // schema.
    struct Stored {
        QVariantMap row;
        QVariant operator[](const char* column) const { return row.value(QString::fromLatin1(column)); }
    };
    Stored stored(qint64 id) const
    {
        // Selecting every column lets a test look at any of them without a query of its own,
        // including those that ContributionDetail does not show.
        SQLite::Statement q(sql(), "SELECT * FROM contributions WHERE id = ?");
        q.bind(1, static_cast<int64_t>(id));
        Stored s;
        // An unknown id gives an empty row, not a failure, so the mismatch shows up in the
        // caller's own checks.
        if (!q.executeStep())
            return s;
        for (int i = 0; i < q.getColumnCount(); ++i) {
            const SQLite::Column c = q.getColumn(i);
            // Stays invalid when the column is NULL, which the tests compare with a default
            // QVariant().
            QVariant v;
            // The type of the stored value decides here, not the declared column type. Integers
            // become qint64 so that they compare equal to the fixture's ids.
            if (c.isInteger())
                v = qint64(c.getInt64());
            else if (c.isFloat())
                v = c.getDouble();
            else if (c.isText())
                v = QString::fromStdString(c.getString());
            s.row.insert(QString::fromUtf8(c.getName()), v);
        }
        return s;
    }
    QList<std::pair<qint64, double>> lines(qint64 id) const
    {
        QList<std::pair<qint64, double>> out;
        // Ordering by id gives the lines as they were inserted, so the tests can check their order
        // as well as their amounts.
        SQLite::Statement q(sql(), "SELECT fund_id, amount FROM contribution_lines WHERE contribution_id = ? ORDER BY id");
        q.bind(1, static_cast<int64_t>(id));
        while (q.executeStep())
            out.append({q.getColumn(0).getInt64(), q.getColumn(1).getDouble()});
        return out;
    }
    // Goes past the repository to put a gift into a state that its own methods are not asked to
    // produce here, such as voided or a status it does not know.
    void setStatus(qint64 id, const char* status) const
    {
        SQLite::Statement q(sql(), "UPDATE contributions SET status = ? WHERE id = ?");
        q.bind(1, status);
        q.bind(2, static_cast<int64_t>(id));
        q.exec();
    }
    // A row as the sync writes it, bypassing the checks.
    qint64 raw(const std::string& values) const
    {
        // The caller passes ten SQL values in the column order below, with text already quoted and
        // NULL written out. The eleventh, sync_id, is added here as 32 random hex digits so that
        // rows do not share one. No lines are written, so the total is just what the caller says.
        exec("INSERT INTO contributions (number, date, member_id, contributor_name, is_anonymous, payment_method_id, currency_id, "
             "reference, status, total, sync_id) VALUES (" +
             values + ", lower(hex(randomblob(16))))");
        // Must be read before the next insert, which would replace it.
        return sql().getLastInsertRowid();
    }

    qint64 tithe = 0, offerings = 0, building = 0, cash = 0, paybill = 0, mobile = 0, kes = 0, usd = 0, member = 0;
};

TEST_F(LocalContributionsTest, NumbersRunPerYearOnTheDevicePrefix)
{
    // An empty year starts at 1. The following rows then try to move the counter: only the one
    // with the same prefix and the same year may do so, which takes the next number from 9 to 10.
    // The 450 has another prefix and the 120 another year.
    EXPECT_EQ(create(gift()).summary.number, "APP-PMT/2026/000001");
    raw("'APP-PMT/2026/000009', '2026-01-02', NULL, 'X', 0, " + std::to_string(cash) + ", NULL, NULL, 'posted', 5");
    raw("'PMT/2026/000450', '2026-01-02', NULL, 'X', 0, " + std::to_string(cash) + ", NULL, NULL, 'posted', 5");
    raw("'APP-PMT/2025/000120', '2025-12-30', NULL, 'X', 0, " + std::to_string(cash) + ", NULL, NULL, 'posted', 5");
    EXPECT_EQ(create(gift()).summary.number, "APP-PMT/2026/000010");

    // Only the clock moves; the gift is still dated 15 March 2026. The number nevertheless says
    // 2027, so the year in it comes from the day of recording and not from the date of giving.
    clock->set(QDateTime(QDate(2027, 1, 1), QTime(8, 0), Qt::LocalTime));
    EXPECT_EQ(create(gift()).summary.number, "APP-PMT/2027/000001");
}

// Most cases break a later rule as well as the one they name, so the message proves which check
// runs first. The order is lines, fund, date, giver, payment method, missing reference, repeated
// reference and last the member.
TEST_F(LocalContributionsTest, RefusalsComeInOrderAndWriteNothing)
{
    // The duplicate case needs this reference under PAYBILL. It is a header without lines, which
    // is why the line count at the end is expected to be 0 while the header count stays at 1.
    raw("'PMT/2026/000001', '2026-03-01', NULL, 'X', 0, " + std::to_string(paybill) + ", NULL, 'MP-42X', 'posted', 5");
    const int before = rows("SELECT COUNT(*) FROM contributions");
    const QDateTime future = clock->now().addSecs(60);

    // Holds one change to a fresh gift and the refusal it must cause. The status is 400 unless a
    // case says otherwise; only the missing member gives 404.
    struct Case {
        const char* what;
        std::function<void(NewContribution&)> change;
        const char* message;
        int status = 400;
    };
    const char* lines = "Add at least one fund with an amount greater than zero.";
    const char* fund = "Select a fund for every line.";
    const char* futureDate = "Date of giving cannot be in the future.";
    const char* giver = "Select a member, enter the giver's name or mark the gift as anonymous.";
    const char* method = "Select a payment method.";
    const char* duplicate = "A contribution with this transaction reference has already been recorded.";
    // Funds, payment methods and currencies are all found through lookups of a certain kind, so an
    // id that exists is not enough. Two of the cases swap a fund and a payment method to show that
    // the kind is checked too.
    const Case cases[] = {
        {"no lines", [](auto& c) { c.lines.clear(); }, lines},
        {"a zero line among good ones, with a future date too",
         [&](auto& c) {
             // The good line does not save the gift: a zero line refuses the whole input and is
             // not quietly dropped.
             c.lines = {{tithe, 50.0}, {offerings, 0.0}};
             c.date = future;
         },
         lines},
        {"a negative line", [&](auto& c) { c.lines = {{tithe, -5.0}}; }, lines},
        {"a fund that does not exist, with a future date too",
         [&](auto& c) {
             // 9999 stands for an id that no lookup has; the valid first line shows that the later
             // lines are checked too.
             c.lines = {{tithe, 5.0}, {9999, 5.0}};
             c.date = future;
         },
         fund},
        {"a line whose fund is a payment method", [&](auto& c) { c.lines = {{cash, 5.0}}; }, fund},
        {"a minute from now, with no giver too",
         [&](auto& c) {
             c.date = future;
             c.contributorName.reset();
         },
         futureDate},
        {"a blank name and no member, with no payment method too",
         [&](auto& c) {
             // A name of blanks counts as no name, so the giver check fails before the missing
             // payment method is noticed.
             c.contributorName = QStringLiteral("   ");
             c.paymentMethodId = 0;
         },
         giver},
        {"an unknown payment method, with an unknown member too",
         [&](auto& c) {
             c.paymentMethodId = 9999;
             c.memberId = 9999;
         },
         method},
        {"a payment method id that names a fund", [&](auto& c) { c.paymentMethodId = tithe; }, method},
        {"a method that needs a reference, without one, and an unknown member",
         [&](auto& c) {
             c.paymentMethodId = paybill;
             // Blanks count as no reference. The method's name appears in the message, so another
             // method that needs a reference would give a different text.
             c.reference = QStringLiteral("  ");
             c.memberId = 9999;
         },
         "PAYBILL requires a transaction reference."},
        {"a reference used before with that method, and an unknown member",
         [&](auto& c) {
             c.paymentMethodId = paybill;
             // Becomes MP-42X before it is compared, by dropping the outer blanks and turning it
             // to capitals. Compared as typed, it would not match the stored row.
             c.reference = QStringLiteral(" mp-42x ");
             c.memberId = 9999;
         },
         duplicate},
        {"a member that does not exist", [&](auto& c) { c.memberId = 9999; }, "Member not found.", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from a fresh gift for every case, so one change cannot leak into the next.
        NewContribution input = gift();
        c.change(input);
        // Drafts and gifts posted at once have to pass the same checks, so each case runs both
        // ways.
        for (const bool post : {false, true}) {
            input.post = post;
            const auto [message, status] = refusal([&] { create(input); });
            EXPECT_EQ(message, QString::fromUtf8(c.message));
            EXPECT_EQ(status, c.status);
        }
    }
    // Counts are compared after the whole loop: a single header or line left behind by any refusal
    // would show here.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM contributions"), before);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM contribution_lines"), 0);
}

// The comparison takes in the time and not only the day. Midnight of today passes, the very moment
// of the clock still passes, and 10:01 is refused because the clock has not reached it. Only the
// day is stored, so this matters at entry alone.
TEST_F(LocalContributionsTest, TimeOfDayDecidesWhetherTodayIsInTheFuture)
{
    NewContribution c = gift();
    c.date = QDateTime(QDate(2026, 3, 15), QTime(0, 0), Qt::LocalTime);
    EXPECT_NO_THROW(create(c));
    c.date = clock->now();
    EXPECT_NO_THROW(create(c));
    c.date = QDateTime(QDate(2026, 3, 15), QTime(10, 1), Qt::LocalTime);
    EXPECT_EQ(refusal([&] { create(c); }).first, "Date of giving cannot be in the future.");
}

TEST_F(LocalContributionsTest, EachLineIsKeptToTheCentAndTheTotalIsTheirSum)
{
    // The lines of a case take these in turn, so a fourth line goes to the first fund again.
    // Repeated funds stay separate lines, since the kept amounts are compared one by one.
    const qint64 funds[] = {tithe, offerings, building};
    for (const GiftLineCase& t : giftLineCases()) {
        SCOPED_TRACE(t.what);
        NewContribution c = gift();
        c.lines.clear();
        for (qsizetype i = 0; i < t.typed.size(); ++i)
            c.lines.append({.fundId = funds[i % 3], .amount = t.typed.at(i)});
        // A case without kept amounts is one that must be refused. It has no total to check, so
        // the loop goes on once the row count is seen to be unchanged.
        if (!t.kept) {
            const int before = rows("SELECT COUNT(*) FROM contributions");
            EXPECT_EQ(refusal([&] { create(c); }).first, "Add at least one fund with an amount greater than zero.");
            EXPECT_EQ(rows("SELECT COUNT(*) FROM contributions"), before);
            continue;
        }
        // Reads the amounts back from the table in line order, leaving out the funds, so that it
        // can be compared with the case directly.
        const auto kept = [&](qint64 id) {
            QList<double> out;
            for (const auto& [fund, amount] : lines(id))
                out << amount;
            return out;
        };
        const ContributionDetail d = create(c);
        EXPECT_EQ(kept(d.summary.id), *t.kept);
        // The total is checked in the row and again in the returned summary, as the two could be
        // worked out differently.
        EXPECT_EQ(stored(d.summary.id)["total"].toDouble(), t.total);
        EXPECT_EQ(d.summary.amount, t.total);

        // Changing the draft writes its lines again, by the same rule.
        const ContributionDetail changed = runTask(repo->updateContribution(d, c));
        EXPECT_EQ(kept(d.summary.id), *t.kept);
        EXPECT_EQ(changed.summary.amount, t.total);
    }

    NewContribution c = gift();
    // As doubles, 0.1 + 0.2 gives 0.30000000000000004. The exact comparison with 0.3 passes only
    // if the sum is rounded to the cent after adding, not just the lines before it.
    c.lines = {{tithe, 0.1}, {offerings, 0.2}};
    const ContributionDetail d = create(c);
    EXPECT_EQ(stored(d.summary.id)["total"].toDouble(), 0.3);
}

TEST_F(LocalContributionsTest, StoresTheGiverAsTheGiftSaysWho)
{
    // The optional fields are the input and the QVariants are the expected columns, where an
    // invalid one means NULL.
    struct Case {
        const char* what;
        std::optional<qint64> memberId;
        std::optional<QString> name;
        bool anonymous;
        QVariant storedName, storedPhone;
        const char* giver;
    };
    // A member beats a typed name, which is then not stored, and the member's phone is copied to
    // the row. The anonymous mark drops a typed name but keeps the member link and phone, and only
    // the shown giver becomes ANONYMOUS. Typed names go to capitals and lose their outer blanks,
    // while the two blanks inside stay.
    const Case cases[] = {
        {"a typed visitor", std::nullopt, QStringLiteral("  mary  achieng "), false, QStringLiteral("MARY  ACHIENG"), QVariant(), "MARY  ACHIENG"},
        {"anonymous with a name", std::nullopt, QStringLiteral("Mary"), true, QVariant(), QVariant(), "ANONYMOUS"},
        {"a member with a typed name", member, QStringLiteral("Someone Else"), false, QVariant(), QStringLiteral("254700111222"),
         "JOHN KAMAU SMITH"},
        {"a member marked anonymous", member, std::nullopt, true, QVariant(), QStringLiteral("254700111222"), "ANONYMOUS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewContribution input = gift();
        input.memberId = c.memberId;
        input.contributorName = c.name;
        input.isAnonymous = c.anonymous;
        const ContributionDetail d = create(input);
        const Stored s = stored(d.summary.id);
        EXPECT_EQ(s["contributor_name"], c.storedName);
        EXPECT_EQ(s["contributor_phone"], c.storedPhone);
        EXPECT_EQ(s["member_id"], c.memberId ? QVariant(*c.memberId) : QVariant());
        EXPECT_EQ(s["is_anonymous"].toInt(), c.anonymous ? 1 : 0);
        EXPECT_EQ(d.summary.giver, QString::fromLatin1(c.giver));
        EXPECT_EQ(d.summary.memberId, c.memberId);
        // The column's NULL has to arrive as an absent value, not as an empty string.
        EXPECT_EQ(d.contributorPhone, c.storedPhone.isNull() ? std::nullopt : std::optional(c.storedPhone.toString()));
    }

    // A member without a phone gives none.
    const qint64 quiet = addMember("ANN", "NJERI", nullptr, nullptr);
    NewContribution input = gift();
    input.memberId = quiet;
    EXPECT_EQ(create(input).contributorPhone, std::nullopt);
}

// A reference is repeated only when both method and normalized text match. The same text is
// refused under PAYBILL, accepted under the mobile method, and ignored when it belongs to the gift
// being changed.
TEST_F(LocalContributionsTest, ReferencesAreKeptInCapitalsAndUniquePerMethod)
{
    NewContribution c = gift();
    c.paymentMethodId = paybill;
    c.reference = QStringLiteral("  mp-42x ");
    const ContributionDetail first = create(c);
    EXPECT_EQ(stored(first.summary.id)["reference"], "MP-42X");
    EXPECT_EQ(first.reference, QStringLiteral("MP-42X"));

    c.reference = QStringLiteral("mp-42x");
    EXPECT_EQ(refusal([&] { create(c); }).first, "A contribution with this transaction reference has already been recorded.");
    c.paymentMethodId = mobile;
    EXPECT_NO_THROW(create(c));  // the same reference under another method

    // A cash gift with a blank reference stores none.
    NewContribution plain = gift();
    plain.reference = QStringLiteral(" ");
    // Blanks become NULL and not an empty string, so cash gifts without a reference have nothing
    // to compare with one another.
    EXPECT_TRUE(stored(create(plain).summary.id)["reference"].isNull());

    // Its own reference is no duplicate of itself.
    NewContribution again = gift();
    again.paymentMethodId = paybill;
    again.reference = QStringLiteral("MP-42x");
    again.lines = {{tithe, 150.0}};
    // The repeat check has to leave out the row being updated; otherwise no gift with a reference
    // could be changed without giving it a new one.
    EXPECT_EQ(runTask(repo->updateContribution(first, again)).summary.amount, 150.0);
}

TEST_F(LocalContributionsTest, CurrencyRuleFallsBackToTheBaseCurrency)
{
    struct Case {
        const char* what;
        std::optional<qint64> currencyId;
        QVariant storedId;
        double rate;
        const char* shown;
    };
    // An id that is missing, unknown or of another kind gives the base currency at rate 1 and is
    // not refused. The inactive currency is still taken with its own id and rate, so being
    // inactive does not trigger the fallback.
    const Case cases[] = {
        {"none given", std::nullopt, kes, 1.0, "KES"},
        {"US dollars", usd, usd, 129.0, "USD"},
        {"an unknown id", 9999, kes, 1.0, "KES"},
        {"an id of another kind", tithe, kes, 1.0, "KES"},
        {"an inactive currency", lookupId("currency", "UGX"), lookupId("currency", "UGX"), 0.035, "UGX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewContribution input = gift();
        input.currencyId = c.currencyId;
        // With a gift of 10 the base amount is easy to follow: 10 at 129 is 1290, and 10 at 1
        // stays 10.
        input.lines = {{tithe, 10.0}};
        const ContributionDetail d = create(input);
        const Stored s = stored(d.summary.id);
        EXPECT_EQ(s["currency_id"], c.storedId);
        EXPECT_EQ(s["exchange_rate"].toDouble(), c.rate);
        EXPECT_EQ(d.summary.currency, QString::fromLatin1(c.shown));
        // To the cent: 10 at 0.035 is 0.35, not 0.35000000000000003.
        EXPECT_EQ(d.baseAmount, Money::round(10.0 * c.rate));
    }
}

TEST_F(LocalContributionsTest, WithoutABaseCurrencyRowTheRateIsOneAndTheFileNamesTheCurrency)
{
    // The new extra value holds only a symbol and a rate, so KES no longer stands as the base
    // currency. With the code in meta changed as well, the fallback finds no row and can only use
    // the name.
    exec("UPDATE lookups SET extra = '{\"symbol\":\"KSh\",\"exchangeRate\":1}' WHERE kind = 'currency' AND code = 'KES'");
    exec("UPDATE meta SET value = 'ZAR' WHERE key = 'base_currency'");
    // Made after both updates, so it works from the changed data and not from anything the
    // fixture's repository may have read before.
    const auto r = repository(adminName);
    NewContribution c = gift();
    c.currencyId = 9999;
    const ContributionDetail d = runTask(r->createContribution(c));
    const Stored s = stored(d.summary.id);
    // There is no row to point to, so the link stays NULL, the rate is 1 and the shown code comes
    // from meta.
    EXPECT_TRUE(s["currency_id"].isNull());
    EXPECT_EQ(s["exchange_rate"].toDouble(), 1.0);
    EXPECT_EQ(d.summary.currency, "ZAR");
}

TEST_F(LocalContributionsTest, NewRowsCarryTheirStampsAndAuthor)
{
    NewContribution c = gift();
    const ContributionDetail draft = create(c);
    const Stored s = stored(draft.summary.id);
    // The clock stands still in this test, so one stamp serves for creation, update and posting,
    // and for both gifts.
    const QString stamp = isoTimestamp(clock->now());
    EXPECT_EQ(s["status"], "draft");
    EXPECT_EQ(s["source"], "MOBILE APP");
    EXPECT_EQ(s["created_by"], adminName);
    EXPECT_EQ(s["created_at"], stamp);
    EXPECT_EQ(s["updated_at"], stamp);
    // The gift was given at 9:00, but only its day is stored.
    EXPECT_EQ(s["date"], "2026-03-15");
    EXPECT_TRUE(s["posted_at"].isNull());
    EXPECT_TRUE(s["posted_by"].isNull());
    // Both server_id and synced_at stay NULL on a new row. A filled synced_at is what later makes
    // a deletion leave a record.
    EXPECT_TRUE(s["server_id"].isNull());
    EXPECT_TRUE(s["synced_at"].isNull());
    // This is the form of a random UUID, version 4: the third group starts with 4 and the fourth
    // with 8, 9, a or b. Rows from raw() have plain hex instead and would not match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(s["sync_id"].toString())
                    .hasMatch());
    EXPECT_EQ(draft.summary.statusKind, "draft");
    EXPECT_EQ(draft.recordedBy, QString::fromLatin1(adminName));
    EXPECT_EQ(draft.recordedOn, clock->now().toLocalTime());
    EXPECT_FALSE(draft.postedOn);

    // Posting at creation fills posted_at and posted_by in the same step, with the same stamp and
    // author as the row itself.
    c.post = true;
    const ContributionDetail posted = create(c);
    const Stored p = stored(posted.summary.id);
    EXPECT_EQ(p["status"], "posted");
    EXPECT_EQ(p["posted_at"], stamp);
    EXPECT_EQ(p["posted_by"], adminName);
    EXPECT_EQ(posted.postedBy, QString::fromLatin1(adminName));
    EXPECT_EQ(posted.postedOn, clock->now());
}

TEST_F(LocalContributionsTest, ImporterInsertsWithItsSourceAndPledges)
{
    exec("INSERT INTO pledges (number, amount, sync_id) VALUES ('PLG/2026/000012', 1000, 'p-12')");
    const qint64 pledge = sql().getLastInsertRowid();
    // Unlike createContribution, this returns just the id and keeps the source it is given. Its
    // lines can carry a pledge and name the amount before the fund, the other way round from
    // NewContribution. Designated initializers must follow the order of declaration, so the two
    // forms cannot be mixed.
    const qint64 id = runTask(repo->insertContribution({.contributorName = QStringLiteral("imported"),
                                                        .date = QDateTime(QDate(2026, 1, 5), QTime(0, 0), Qt::LocalTime),
                                                        .lines = {{.amount = 40.0, .fundId = building, .pledgeId = pledge}, {.amount = 2.0, .fundId = tithe}},
                                                        .paymentMethodId = cash,
                                                        .post = true,
                                                        .source = QStringLiteral("IMPORT")}));
    const ContributionDetail d = runTask(repo->contribution(id));
    EXPECT_EQ(d.summary.source, QStringLiteral("IMPORT"));
    EXPECT_EQ(d.summary.statusKind, "posted");
    // Stops the test here if the count is wrong, as the indexing below would run past the end of
    // the list.
    ASSERT_EQ(d.lines.size(), 2);
    EXPECT_EQ(d.lines[0].fund, "BUILDING FUND");
    EXPECT_EQ(d.lines[0].pledge, QStringLiteral("PLG/2026/000012"));
    EXPECT_FALSE(d.lines[1].pledge);
    EXPECT_EQ(d.summary.funds, "BUILDING FUND, TITHE");
}

TEST_F(LocalContributionsTest, OnlyDraftsChangePostOrGo)
{
    const ContributionDetail draft = create(gift());
    const qint64 id = draft.summary.id;

    // Moving the clock by a minute before each step makes the stamps differ, so it can be told
    // which step wrote which one.
    clock->advanceMs(60 * 1000);
    NewContribution change = gift();
    // Replaces the single tithe line by two. The total becomes 50 and the fund names follow the
    // new line order, while the number given at creation is kept.
    change.lines = {{offerings, 30.0}, {tithe, 20.0}};
    change.currencyId = usd;
    ContributionDetail changed = runTask(repo->updateContribution(draft, change));
    EXPECT_EQ(changed.summary.amount, 50.0);
    EXPECT_EQ(changed.summary.funds, "OFFERINGS, TITHE");
    EXPECT_EQ(changed.summary.number, draft.summary.number);
    EXPECT_EQ(changed.summary.statusKind, "draft");
    Stored s = stored(id);
    EXPECT_EQ(s["updated_at"], isoTimestamp(clock->now()));
    EXPECT_NE(s["created_at"], s["updated_at"]);
    EXPECT_EQ(s["currency_id"], usd);

    clock->advanceMs(60 * 1000);
    const ContributionDetail posted = runTask(repo->postContribution(id));
    EXPECT_EQ(posted.summary.statusKind, "posted");
    s = stored(id);
    EXPECT_EQ(s["posted_at"], isoTimestamp(clock->now()));
    // Posting counts as a change too, so it moves updated_at along with posted_at.
    EXPECT_EQ(s["updated_at"], s["posted_at"]);
    EXPECT_EQ(s["posted_by"], adminName);

    const QString number = draft.summary.number;
    // The detail held in draft still says draft from here on. The refusals name the real state, so
    // the stored status decides and not the one the caller passes in.
    EXPECT_EQ(refusal([&] { runTask(repo->postContribution(id)); }).first, "Contribution " + number + " is already posted.");
    EXPECT_EQ(refusal([&] { runTask(repo->updateContribution(draft, change)); }).first,
              "Contribution " + number + " is posted; only drafts can be changed.");
    EXPECT_EQ(refusal([&] { runTask(repo->deleteContribution(draft.summary)); }).first,
              "Contribution " + number + " is posted; only drafts can be deleted. Void it in the core instead.");

    setStatus(id, "voided");
    EXPECT_EQ(refusal([&] { runTask(repo->postContribution(id)); }).first, "Contribution " + number + " is already voided.");
    EXPECT_EQ(refusal([&] { runTask(repo->deleteContribution(draft.summary)); }).first,
              "Contribution " + number + " is voided; only drafts can be deleted. Void it in the core instead.");
    // The refused changes and deletions must have left the header and its two lines in place.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM contributions"), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM contribution_lines"), 2);
}

// An unknown status is read as a draft and can be posted. Changing is stricter and wants the
// stored word draft itself, so the message repeats the stored word pending even though the summary
// says draft.
TEST_F(LocalContributionsTest, AStatusNobodyKnowsPostsLikeADraftButIsNotChanged)
{
    const ContributionDetail d = create(gift());
    setStatus(d.summary.id, "pending");
    EXPECT_EQ(runTask(repo->contribution(d.summary.id)).summary.statusKind, "draft");
    EXPECT_EQ(refusal([&] { runTask(repo->updateContribution(d, gift())); }).first,
              "Contribution " + d.summary.number + " is pending; only drafts can be changed.");
    EXPECT_EQ(runTask(repo->postContribution(d.summary.id)).summary.statusKind, "posted");
}

TEST_F(LocalContributionsTest, UpdateCanPostAndKeepsPledgeLinksByFund)
{
    exec("INSERT INTO pledges (number, amount, sync_id) VALUES ('PLG/2026/000012', 1000, 'p-12')");
    const qint64 pledge = sql().getLastInsertRowid();
    const qint64 id = runTask(repo->insertContribution({.contributorName = QStringLiteral("X"),
                                                        .date = clock->now(),
                                                        .lines = {{.amount = 10.0, .fundId = building, .pledgeId = pledge}},
                                                        .paymentMethodId = cash}));
    NewContribution change = gift();
    // These lines carry no pledge. The building fund moves from first to second place and from 10
    // to 25, yet its pledge must survive, so the old link is found by fund and not by position or
    // amount.
    change.lines = {{tithe, 5.0}, {building, 25.0}};
    // The update saves the new lines and posts in one call, so posted_by has to be filled here as
    // well.
    change.post = true;
    const ContributionDetail d = runTask(repo->updateContribution(runTask(repo->contribution(id)), change));
    EXPECT_EQ(d.summary.statusKind, "posted");
    ASSERT_EQ(d.lines.size(), 2);
    EXPECT_FALSE(d.lines[0].pledge);
    EXPECT_EQ(d.lines[1].pledge, QStringLiteral("PLG/2026/000012"));
    EXPECT_EQ(stored(id)["posted_by"], adminName);
}

// A gift that never reached the server can vanish without trace. One that was synced has to leave
// its entity, sync id and time in deletions, since its row can no longer tell anyone that it
// existed.
TEST_F(LocalContributionsTest, DeletingADraftRecordsItOnlyWhenSynced)
{
    const ContributionDetail local = create(gift());
    runTask(repo->deleteContribution(local.summary));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM contributions"), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM contribution_lines"), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM deletions"), 0);

    const ContributionDetail synced = create(gift());
    // Needs no WHERE, as the first gift is gone and this is the only row.
    exec("UPDATE contributions SET synced_at = '2026-03-14T08:00:00.000Z', server_id = 77");
    // Has to be read before the deletion, which takes the row and its sync id away.
    const QString syncId = stored(synced.summary.id)["sync_id"].toString();
    runTask(repo->deleteContribution(synced.summary));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM contributions"), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM contribution_lines"), 0);
    EXPECT_EQ(value("SELECT entity || ' ' || sync_id || ' ' || deleted_at FROM deletions"),
              "contributions " + syncId + " " + isoTimestamp(clock->now()));
}

TEST_F(LocalContributionsTest, MissingContributionsAreNotFound)
{
    // Only the id is set. The calls that take a whole detail or summary must therefore look the
    // gift up and fail in the same way as those that take an id.
    const ContributionDetail ghost{.summary = {.id = 4242}};
    const std::function<void()> calls[] = {
        [&] { runTask(repo->contribution(4242)); },
        [&] { runTask(repo->postContribution(4242)); },
        [&] { runTask(repo->updateContribution(ghost, gift())); },
        [&] { runTask(repo->deleteContribution(ghost.summary)); },
    };
    for (const auto& call : calls) {
        const auto [message, status] = refusal(call);
        EXPECT_EQ(message, "Contribution not found.");
        EXPECT_EQ(status, 404);
    }
}

TEST_F(LocalContributionsTest, StorageFailuresRollBackAndCarryNoStatus)
{
    // Lets the header go in and then fails on its first line, so the test reaches the point where
    // half a gift has been written.
    exec("CREATE TRIGGER full_disk BEFORE INSERT ON contribution_lines BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    const auto [message, status] = refusal([&] { create(gift()); });
    EXPECT_EQ(message, LocalStoreText::notSaved);
    // Refusals carry 400 or 404. A storage failure has no status, which lets a caller tell the two
    // apart.
    EXPECT_EQ(status, std::nullopt);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM contributions"), 0);  // the header went with its lines

    // Any later use of the table would fail, so this comes last in the test.
    exec("ALTER TABLE contributions RENAME TO gone");
    const auto [readMessage, readStatus] = refusal([&] { runTask(repo->contributions(std::nullopt, 0, "all", 30)); });
    EXPECT_EQ(readMessage, LocalStoreText::notRead);
    EXPECT_EQ(readStatus, std::nullopt);
}

TEST_F(LocalContributionsTest, GivingStatementsFindTheirRowsByIndex)
{
    // Joins the plan's steps into one text. Column 3 of EXPLAIN QUERY PLAN is the readable detail,
    // where SQLite names the index it uses.
    const auto plan = [&](const std::string& query) {
        QString text;
        SQLite::Statement q(sql(), "EXPLAIN QUERY PLAN " + query);
        while (q.executeStep())
            text += QString::fromStdString(q.getColumn(3).getString()) + u'\n';
        return text;
    };
    // The statements are spelled out here and not taken from the repository, so a change to one
    // there has to be repeated here. In the first, APP-PMT/2026/ is 13 characters long, so the
    // running number starts at character 14. COVERING means that the index alone answers the query
    // without reading the table.
    const std::pair<std::string, const char*> cases[] = {
        {"SELECT MAX(CAST(substr(number, 14) AS INTEGER)) AS n FROM contributions WHERE number LIKE 'APP-PMT/2026/%'",
         "COVERING INDEX ix_contributions_number"},
        {"SELECT COUNT(*) FROM contributions WHERE payment_method_id = 17 AND reference = 'X' AND id != 0", "INDEX ix_contributions_reference"},
        {"SELECT COUNT(*) FROM contributions c LEFT JOIN members m ON m.id = c.member_id WHERE c.status = 'draft'",
         "COVERING INDEX ix_contributions_status_member"},
        {"SELECT c.* FROM contributions c LEFT JOIN members m ON m.id = c.member_id WHERE c.status = 'draft' ORDER BY c.date DESC, c.id DESC LIMIT 30",
         "INDEX ix_contributions_status_date"},
    };
    for (const auto& [query, index] : cases) {
        SCOPED_TRACE(query);
        const QString p = plan(query);
        EXPECT_TRUE(p.contains(QString::fromLatin1(index))) << p.toStdString();
        // A TEMP B-TREE would mean a separate sort. The ordered query avoids it because the index
        // supplies the rows by date, with the row id settling ties.
        EXPECT_FALSE(p.contains(QStringLiteral("TEMP B-TREE"))) << p.toStdString();
    }
}

// Adds four gifts that differ in status, giver and date. Two share a day, which makes the order by
// id visible, and their texts contain SMITH in different places for the search.
class LocalContributionListTest : public LocalContributionsTest {
protected:
    void SetUp() override
    {
        LocalContributionsTest::SetUp();
        // These need the ids found by the parent's set-up, so they cannot be built before it has
        // run.
        const std::string c = std::to_string(cash), m = std::to_string(member), k = std::to_string(kes);
        posted = raw("'PMT/2026/000001', '2026-03-01', " + m + ", NULL, 0, " + c + ", " + k + ", 'QK1', 'posted', 10");
        draft = raw("'APP-PMT/2026/000002', '2026-03-02', NULL, 'PETER SMITHERS', 0, " + c + ", NULL, NULL, 'draft', 20");
        voided = raw("'PMT/2026/000003', '2026-03-02', NULL, NULL, 1, " + c + ", NULL, 'ZX-SMITH', 'voided', 30");
        // Has no member, no name and no anonymous mark, the case in which the list has to fall
        // back to VISITOR.
        refunded = raw("'PMT/2026/000004', '2026-02-01', NULL, NULL, 0, " + c + ", NULL, NULL, 'refunded', 40");
        // Offerings appears twice with a tithe line between. The amounts 4, 3 and 3 add up to the
        // 10 in the header, and the repeated fund shows whether names are listed once.
        exec("INSERT INTO contribution_lines (contribution_id, fund_id, amount) VALUES (" + std::to_string(posted) + ", " + std::to_string(offerings) +
             ", 4), (" + std::to_string(posted) + ", " + std::to_string(tithe) + ", 3), (" + std::to_string(posted) + ", " +
             std::to_string(offerings) + ", 3)");
    }
    QList<qint64> ids(const Paged<ContributionSummary>& page) const
    {
        QList<qint64> out;
        for (const ContributionSummary& s : page.items)
            out << s.id;
        return out;
    }
    // Puts the arguments in an order that suits the tests; the repository takes skip before status
    // and take last.
    Paged<ContributionSummary> list(std::optional<QString> search, const char* status = "all", int skip = 0, int take = 30) const
    {
        return runTask(repo->contributions(search, skip, QString::fromLatin1(status), take));
    }
    qint64 posted = 0, draft = 0, voided = 0, refunded = 0;
};

TEST_F(LocalContributionListTest, StatusFilterAndOrderNewestFirst)
{
    // The voided filter also brings refunded gifts, and a filter word that is not known works like
    // all.
    const std::pair<const char*, QList<qint64>> cases[] = {
        {"all", {voided, draft, posted, refunded}},  // same day: the later id first
        {"anything else", {voided, draft, posted, refunded}},
        {"posted", {posted}},
        {"draft", {draft}},
        {"voided", {voided, refunded}},
    };
    for (const auto& [status, expected] : cases) {
        SCOPED_TRACE(status);
        const auto page = list(std::nullopt, status);
        EXPECT_EQ(ids(page), expected);
        // The total counts the rows that pass the filter, not the whole table.
        EXPECT_EQ(page.total, expected.size());
    }
}

TEST_F(LocalContributionListTest, SearchMatchesNumberReferenceAndGiver)
{
    const qint64 middle = addMember("SMITH", "JONES", "SMYTHE");
    // Dated before the fixture's rows, so it comes last wherever it matches. It is found by its
    // first name SMITH; its middle name SMYTHE does not match.
    const qint64 byMiddle = raw("'PMT/2026/000005', '2026-01-01', " + std::to_string(middle) + ", NULL, 0, " + std::to_string(cash) +
                                ", NULL, NULL, 'posted', 1");
    // Case does not matter and the text may stand anywhere, so pmt/2026/00000 also finds the
    // APP-PMT number. As a LIKE wildcard, the underscore in sm_th would match SMITH, so it has to
    // be escaped to give the empty result expected here.
    const std::pair<const char*, QList<qint64>> cases[] = {
        {"smith", {voided, draft, posted, byMiddle}},  // reference, typed name, member's last name, member's first name
        {"john smith", {posted}},                      // first and last name joined by one blank
        {"kamau", {}},                                 // the middle name takes no part
        {"pmt/2026/00000", {voided, draft, posted, refunded, byMiddle}},
        {"app-pmt", {draft}},
        {"qk1", {posted}},
        {"sm_th", {}},                                 // a typed _ is only itself
    };
    for (const auto& [search, expected] : cases) {
        SCOPED_TRACE(search);
        const auto page = list(QString::fromLatin1(search));
        EXPECT_EQ(ids(page), expected);
        EXPECT_EQ(page.total, expected.size());
    }
    EXPECT_EQ(list(QStringLiteral("  "), "all").total, 5);  // blank is no search
    // Status and search work together: of the rows matching smith, only the voided one is left.
    EXPECT_EQ(ids(list(QStringLiteral("smith"), "voided")), QList<qint64>{voided});
}

TEST_F(LocalContributionListTest, PagesHoldThirtyWhateverTheCallerAsks)
{
    // With the fixture's four rows this makes 37, more than one page but less than two.
    for (int i = 0; i < 33; ++i)
        raw("'PMT/2025/" + std::to_string(100 + i) + "', '2025-06-01', NULL, 'X', 0, " + std::to_string(cash) + ", NULL, NULL, 'posted', 1");
    // Asks for 50 and gets 30. The second page then holds the remaining 7, and a page past the end
    // is empty but still reports the total of 37.
    const auto first = list(std::nullopt, "all", 0, 50);
    EXPECT_EQ(first.items.size(), 30);
    EXPECT_EQ(first.total, 37);
    EXPECT_EQ(list(std::nullopt, "all", 30, 50).items.size(), 7);
    const auto beyond = list(std::nullopt, "all", 37);
    EXPECT_TRUE(beyond.items.isEmpty());
    EXPECT_EQ(beyond.total, 37);
}

TEST_F(LocalContributionListTest, SummariesNameGiverFundsAndCurrency)
{
    const qint64 gone = addMember("LEFT", "CHURCH");
    // Rows the sync left pointing at what is no longer there.
    exec("PRAGMA foreign_keys = OFF");
    // Points to a member about to be deleted and to a payment method that does not exist, which is
    // possible only while foreign keys are off. The date carries a time, of which the list must
    // keep only the day.
    const qint64 orphan = raw("'PMT/2026/000009', '2026-03-03T07:15:30.123Z', " + std::to_string(gone) + ", NULL, 0, 9999, NULL, NULL, 'posted', 5");
    exec("INSERT INTO contribution_lines (contribution_id, fund_id, amount) VALUES (" + std::to_string(orphan) + ", NULL, 5)");
    exec("DELETE FROM members WHERE id = " + std::to_string(gone));
    exec("PRAGMA foreign_keys = ON");
    // Has neither a number nor a readable date. The list must still show it, with an empty number
    // and today's date, and not fail or drop the row.
    const qint64 undated = raw("NULL, 'soon', NULL, NULL, 0, " + std::to_string(cash) + ", NULL, NULL, 'posted', 5");

    // Keyed by id so that the checks below do not depend on the list's order. A row missing from
    // the list would come out as a default summary and fail them.
    QMap<qint64, ContributionSummary> byId;
    for (const ContributionSummary& s : list(std::nullopt).items)
        byId.insert(s.id, s);
    EXPECT_EQ(byId[posted].giver, "JOHN KAMAU SMITH");
    EXPECT_EQ(byId[posted].funds, "OFFERINGS, TITHE");  // line order, each fund once
    EXPECT_EQ(byId[posted].currency, "KES");
    EXPECT_EQ(byId[posted].paymentMethod, QStringLiteral("CASH"));
    EXPECT_EQ(byId[posted].memberId, member);
    EXPECT_EQ(byId[posted].amount, 10.0);
    EXPECT_EQ(byId[draft].giver, "PETER SMITHERS");
    EXPECT_EQ(byId[voided].giver, "ANONYMOUS");
    EXPECT_EQ(byId[voided].statusKind, "voided");
    EXPECT_EQ(byId[refunded].giver, "VISITOR");
    // The summary keeps the stored word, although the voided filter takes refunded gifts in.
    EXPECT_EQ(byId[refunded].statusKind, "refunded");
    // The link is still there but its member is gone, so a general word stands in for the name.
    // VISITOR is for gifts without any link.
    EXPECT_EQ(byId[orphan].giver, "MEMBER");
    // A line without a fund adds no name, so the text is empty and has no stray comma.
    EXPECT_EQ(byId[orphan].funds, "");
    EXPECT_FALSE(byId[orphan].paymentMethod);
    EXPECT_EQ(byId[orphan].date, QDateTime(QDate(2026, 3, 3), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(byId[undated].date, QDateTime(QDate(2026, 3, 15), QTime(0, 0), Qt::LocalTime));  // today
    EXPECT_EQ(byId[undated].number, "");
}

}  // namespace
