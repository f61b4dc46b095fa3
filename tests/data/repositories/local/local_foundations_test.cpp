/*
 * Checks the small helpers the local church repository is built on: record numbering, lookup
 * lists, text and date reading, deletion records and the base currency. The fixture tests put rows
 * in place with plain SQL, then call a helper on repo, which reads the same database. The
 * LocalRepositoryText tests need no database, since they call functions that work on their
 * arguments alone. Order counts in the lookup tests, because a repository instance keeps the lists
 * it has read, so rows must be written before the first reading.
 */
#include "local_repo_fixture.h"

#include <gtest/gtest.h>

namespace {

class LocalFoundationsTest : public LocalRepoTest {};

TEST_F(LocalFoundationsTest, DeviceNumbersCountOnFromThisYearsHighestOfTheirPrefix)
{
    struct Case {
        const char* what;
        QStringList present;
        const char* expected;
    };
    // In the second case only 9 and 3 share both prefix and year; 500 belongs to MBR and 77 to
    // 2025, so the next is 9 + 1, padded to 000010. The padding is a minimum width: 999999 + 1
    // gives seven digits.
    const Case cases[] = {
        {"fresh file", {}, "APP-MBR/2026/000001"},
        {"after nine, beside a server number and last year's",
         {"APP-MBR/2026/000009", "MBR/2026/000500", "APP-MBR/2025/000077", "APP-MBR/2026/000003"},
         "APP-MBR/2026/000010"},
        {"only last year's", {"APP-MBR/2025/000042"}, "APP-MBR/2026/000001"},
        {"a counter past six digits is not cut", {"APP-MBR/2026/999999"}, "APP-MBR/2026/1000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Numbers left by the case before would count too: after the second case, "only last
        // year's" would get 000011 or so instead of 000001.
        exec("DELETE FROM members");
        for (const QString& number : c.present) {
            const qint64 id = addMember("A", "B");
            SQLite::Statement q(sql(), "UPDATE members SET member_number = ? WHERE id = ?");
            q.bind(1, number.toStdString());
            // SQLiteCpp overloads bind by integer type, and qint64 is not the same type as int64_t
            // on every platform, so without the cast the call can be ambiguous.
            q.bind(2, static_cast<int64_t>(id));
            q.exec();
        }
        EXPECT_EQ(LocalRepositoryInternals::nextNumber(*repo, "members", "member_number", "APP-MBR"), QString::fromLatin1(c.expected));
    }
}

TEST_F(LocalFoundationsTest, DefaultsAndCodesOfTheSeedLists)
{
    // value() throws when a kind has no default, so a missing seed row fails the test instead of
    // comparing an empty name.
    const auto defaultName = [&](const QString& kind) { return LocalRepositoryInternals::defaultLookup(*repo, kind).value().name; };
    EXPECT_EQ(defaultName(LookupKind::membershipType), "MEMBER");
    EXPECT_EQ(defaultName(LookupKind::campus), "MAIN CAMPUS");
    EXPECT_EQ(defaultName(LookupKind::frequency), "ONE-OFF");
    EXPECT_EQ(defaultName(LookupKind::gender), "MALE");  // no flag: the first row
    EXPECT_FALSE(LocalRepositoryInternals::defaultLookup(*repo, QStringLiteral("no_such_kind")));

    // UGX is inactive and still found: a code on an old record must resolve even when the active
    // lists leave it out.
    const auto ugx = LocalRepositoryInternals::byCode(*repo, LookupKind::currency, QStringLiteral("ugx"));
    ASSERT_TRUE(ugx);
    EXPECT_EQ(ugx->name, "UGANDAN SHILLING");
    EXPECT_FALSE(ugx->isActive);
    // The fund's code is 001 and its name TITHE, so this match is made on the name, ignoring case.
    const auto tithe = LocalRepositoryInternals::byCode(*repo, LookupKind::fund, QStringLiteral("tithe"));
    ASSERT_TRUE(tithe);
    EXPECT_EQ(tithe->code, QStringLiteral("001"));
    EXPECT_FALSE(LocalRepositoryInternals::byCode(*repo, LookupKind::fund, std::nullopt));
    EXPECT_FALSE(LocalRepositoryInternals::byCode(*repo, LookupKind::fund, QStringLiteral(" tithe")));  // not trimmed

    EXPECT_EQ(LocalRepositoryInternals::activeStatusIds(*repo), QSet<qint64>{lookupId("member_status", "ACTIVE")});
    EXPECT_EQ(LocalRepositoryInternals::visitorTypeIds(*repo), QSet<qint64>{lookupId("membership_type", "VISITOR")});

    // An empty set becomes (NULL), which keeps the SQL valid and matches no row, since a
    // comparison with NULL is never true. NOT IN (NULL) would match no row either.
    EXPECT_EQ(LocalRepositoryInternals::in({}), "(NULL)");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM lookups WHERE id IN " + LocalRepositoryInternals::in({}).toStdString()), 0);
    EXPECT_EQ(LocalRepositoryInternals::in({7, 3}), "(3,7)");
}

TEST_F(LocalFoundationsTest, KindsAreInSortOrderThenNameAndTheCacheKeepsItsFirstReading)
{
    // WEST goes in before EAST with the same sort order, so insertion order and name order differ
    // and only the name can put EAST first.
    exec("INSERT INTO lookups (kind, code, name, sort_order) VALUES ('campus', 'W', 'WEST', 2), ('campus', 'E', 'EAST', 2), "
         "('campus', 'X', 'CLOSED', 1)");
    exec("UPDATE lookups SET is_active = 0 WHERE kind = 'campus' AND code = 'X'");
    QStringList names;
    for (const auto& l : LocalRepositoryInternals::kind(*repo, LookupKind::campus))
        names << l.name;
    EXPECT_EQ(names, (QStringList{"MAIN CAMPUS", "EAST", "WEST"}));
    // Passing false takes in the inactive CLOSED as well: three active campuses and one inactive
    // make 4.
    EXPECT_EQ(LocalRepositoryInternals::kind(*repo, LookupKind::campus, false).size(), 4);

    // A later change shows only through a new instance.
    exec("DELETE FROM lookups WHERE kind = 'campus' AND code = 'W'");
    EXPECT_EQ(LocalRepositoryInternals::kind(*repo, LookupKind::campus).size(), 3);
    // The new instance reads the database as it now is, MAIN CAMPUS and EAST, while the old one
    // still counts the deleted WEST.
    EXPECT_EQ(LocalRepositoryInternals::kind(*repository(adminName), LookupKind::campus).size(), 2);
}

TEST_F(LocalFoundationsTest, LookupsListActiveItemsWithTheirExtras)
{
    // An extra that is not JSON reads as no flags; a missing code reads as empty, or as the name where the list needs one.
    exec("INSERT INTO lookups (kind, code, name, extra, sort_order) VALUES ('payment_method', NULL, 'VOUCHER', '{broken', 9), "
         "('document_category', NULL, 'WILLS', '{\"forChurch\":false}', 99)");
    const Lookups l = runTask(repo->lookups());

    QStringList currencies;
    for (const CurrencyItem& c : l.currencies)
        currencies << c.code;
    // UGX is stored but inactive, so it does not appear here.
    EXPECT_EQ(currencies, (QStringList{"KES", "USD", "GBP", "EUR"}));
    EXPECT_TRUE(l.currencies[0].isBase);
    EXPECT_EQ(l.currencies[0].symbol, "KSh");
    EXPECT_EQ(l.currencies[1].exchangeRate, 129.0);
    EXPECT_EQ(l.currencies[1].symbol, "$");
    EXPECT_FALSE(l.currencies[1].isBase);

    // Five seeded methods and VOUCHER, last by its sort order of 9. The check is fatal because the
    // lines below index up to 5.
    ASSERT_EQ(l.paymentMethods.size(), 6);
    EXPECT_EQ(l.paymentMethods[1].name, "PAYBILL");
    EXPECT_TRUE(l.paymentMethods[1].requiresReference);
    EXPECT_TRUE(l.paymentMethods[1].isMobileMoney);
    EXPECT_FALSE(l.paymentMethods[0].requiresReference);
    EXPECT_EQ(l.paymentMethods[5].name, "VOUCHER");
    EXPECT_EQ(l.paymentMethods[5].code, "");
    EXPECT_FALSE(l.paymentMethods[5].requiresReference);

    EXPECT_EQ(l.funds.size(), 15);
    EXPECT_EQ(l.funds[0].code, "001");
    EXPECT_EQ(l.funds[0].name, "TITHE");

    ASSERT_EQ(l.documentCategories.size(), 13);
    EXPECT_EQ(l.documentCategories[0].code, "BAPTISM_CERT");
    EXPECT_TRUE(l.documentCategories[0].forMembers);
    EXPECT_FALSE(l.documentCategories[0].forChurch);
    EXPECT_EQ(l.documentCategories[12].code, "WILLS");
    EXPECT_TRUE(l.documentCategories[12].forMembers);  // true unless the extra says false
    EXPECT_FALSE(l.documentCategories[12].forChurch);

    ASSERT_EQ(l.sermonTypes.size(), 2);
    EXPECT_FALSE(l.sermonTypes[0].isDevotional);
    EXPECT_TRUE(l.sermonTypes[1].isDevotional);

    // These lists are checked by size alone, so adding an active seed row to one of these kinds
    // means changing its count here.
    EXPECT_EQ(l.genders.size(), 2);
    EXPECT_EQ(l.maritalStatuses.size(), 4);
    EXPECT_EQ(l.memberStatuses.size(), 4);
    EXPECT_EQ(l.membershipTypes.size(), 5);
    EXPECT_EQ(l.campuses.size(), 1);
    EXPECT_EQ(l.frequencies.size(), 5);
    EXPECT_EQ(l.groupTypes.size(), 5);
    EXPECT_EQ(l.groupRoles.size(), 5);
    EXPECT_EQ(l.serviceTypes.size(), 6);
    EXPECT_EQ(l.followUpTypes.size(), 6);
    EXPECT_EQ(l.pledgeStatuses.size(), 3);
    EXPECT_EQ(l.sermonTopics.size(), 18);
}

TEST(LocalRepositoryText, NormalizesPhones)
{
    // Spaces and dashes go first. A leading 0 then becomes 254 (0712345678 gives 254712345678),
    // nine digits starting with 7 get 254 in front, and a leading 00 is dropped. What fits no form
    // is kept, only trimmed, and blank text counts as no phone.
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {std::nullopt, std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("0712 345 678"), QStringLiteral("254712345678")},
        {QStringLiteral("+254 712-345-678"), QStringLiteral("254712345678")},
        {QStringLiteral("712345678"), QStringLiteral("254712345678")},
        {QStringLiteral("+254 (0) 712345678"), QStringLiteral("2540712345678")},  // 254 comes before the leading 0
        {QStringLiteral("0044 20 7946 0958"), QStringLiteral("442079460958")},
        {QStringLiteral("12345"), QStringLiteral("12345")},
        {QStringLiteral(" n/a "), QStringLiteral("n/a")},
    };
    for (const auto& [typed, stored] : cases) {
        SCOPED_TRACE(typed.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(LocalChurchRepository::normalizePhone(typed), stored);
    }
}

TEST(LocalRepositoryText, JoinsNamesSkippingMissingParts)
{
    // The unprefixed first_name must not leak into the result when a prefix is given, and the null
    // middle name must not leave a double space.
    const QVariantMap joined{{"m_first_name", "JOHN"}, {"m_middle_name", QVariant()}, {"m_last_name", "DOE"}, {"first_name", "OTHER"}};
    EXPECT_EQ(LocalChurchRepository::fullName(joined, QStringLiteral("m_")), "JOHN DOE");
    EXPECT_EQ(LocalChurchRepository::fullName({{"first_name", "JOHN"}, {"middle_name", ""}, {"last_name", "DOE"}}), "JOHN DOE");
    EXPECT_EQ(LocalChurchRepository::fullName({{"first_name", "MARY"}, {"middle_name", "W"}, {"last_name", "ANN"}}), "MARY W ANN");
    EXPECT_EQ(LocalChurchRepository::profileKey(QStringLiteral("Ann@Grace.org")), "profile:ann@grace.org");
}

TEST(LocalRepositoryText, ReadsStoredDatesByTheirFirstTenCharacters)
{
    // The time and its Z are ignored, not converted: the result is local midnight of the written
    // day, so the day cannot shift with the time zone.
    const auto d = LocalRepositoryInternals::date(QStringLiteral("2026-03-01T07:15:30.123Z"));
    ASSERT_TRUE(d);
    EXPECT_EQ(*d, QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::LocalTime));
    EXPECT_FALSE(LocalRepositoryInternals::date(QStringLiteral("2026-03")));
    EXPECT_FALSE(LocalRepositoryInternals::date(QStringLiteral("2026-13-01")));
    EXPECT_FALSE(LocalRepositoryInternals::date(qint64(20260301)));
    EXPECT_FALSE(LocalRepositoryInternals::date(QVariant()));
}

TEST_F(LocalFoundationsTest, DeletingRecordsOnlySyncedRows)
{
    // Both rows have a sync_id; it is synced_at that decides whether a deletion is recorded.
    exec("INSERT INTO groups (name, sync_id) VALUES ('LOCAL ONLY', 'local-1')");
    const qint64 local = sql().getLastInsertRowid();
    exec("INSERT INTO groups (name, sync_id, synced_at) VALUES ('FROM SERVER', 'AB-12', '2026-03-01T07:15:30.123Z')");
    const qint64 synced = sql().getLastInsertRowid();

    LocalRepositoryInternals::deleteRow(*repo, "groups", local);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM deletions"), 0);
    LocalRepositoryInternals::deleteRow(*repo, "groups", synced);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM groups"), 0);
    EXPECT_EQ(value("SELECT entity || ' ' || sync_id || ' ' || deleted_at FROM deletions"), "groups AB-12 " + isoTimestamp(clock->now()));

    // The same row deleted again (it came back from the server) keeps one record, with the newer time.
    exec("INSERT INTO groups (name, sync_id, synced_at) VALUES ('FROM SERVER', 'AB-12', '2026-03-01T07:15:30.123Z')");
    // Without moving the clock, both deletions would carry the same time and the check could not
    // tell a refreshed record from the old one.
    clock->advanceDays(1);
    LocalRepositoryInternals::deleteRow(*repo, "groups", sql().getLastInsertRowid());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM deletions"), 1);
    EXPECT_EQ(value("SELECT deleted_at FROM deletions"), isoTimestamp(clock->now()));

    // A table that deleteRow does not handle is refused with an exception, even for a plausible
    // id.
    EXPECT_THROW(LocalRepositoryInternals::deleteRow(*repo, "lookups", 1), std::logic_error);
}

TEST_F(LocalFoundationsTest, BaseCurrencyComesFromTheFile)
{
    EXPECT_EQ(LocalRepositoryInternals::currency(*repo), "KES");
    exec("UPDATE meta SET value = 'UGX' WHERE key = 'base_currency'");
    // The same instance sees the update at once, so the currency is not kept like the lookup
    // lists. With the row gone, KES is the fallback, not the last value read.
    EXPECT_EQ(LocalRepositoryInternals::currency(*repo), "UGX");
    exec("DELETE FROM meta WHERE key = 'base_currency'");
    EXPECT_EQ(LocalRepositoryInternals::currency(*repo), "KES");
}

}  // namespace
