/*
 * Checks the lookup records read from JSON and the searches and comparisons made on them. Single
 * items are read by their own fromJson, and Lookups::fromJson gathers lists of them, passing over
 * entries that aren't objects. On the result, baseCurrency picks one currency, while named and
 * byName find an item by its name. The last test settles which field makes two items equal, which
 * also decides how they behave in a QSet.
 */
#include "data/models/lookups.h"
#include "support/json_text.h"

#include <gtest/gtest.h>

#include <QSet>

#include <concepts>

namespace {
}  // namespace

TEST(LookupRecords, CurrencyDefaultsAndLenientKeys)
{
    struct Case {
        const char* json;
        const char* symbol;
        double rate;
        bool isBase;
    };
    // The symbol falls back to the code when it is missing or null, so the first case gives "KES".
    // The rate is 1.0 when it is missing or its text is no number, as with "about 160". An isBase
    // of 1 is a number, not a flag, and stays false.
    const Case cases[] = {
        {R"({"id": 1, "code": "KES", "name": "Shilling"})", "KES", 1.0, false},
        {R"({"code": "USD", "symbol": "$", "exchangeRate": "129.5", "isBase": "TRUE"})", "$", 129.5, true},
        {R"({"CODE": "EUR", "Symbol": null, "EXCHANGERATE": 140, "isbase": 1})", "EUR", 140.0, false},
        {R"({"code": "GBP", "exchangeRate": "about 160"})", "GBP", 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const CurrencyItem item = CurrencyItem::fromJson(j(c.json));
        EXPECT_EQ(item.symbol, QString::fromLatin1(c.symbol));
        EXPECT_DOUBLE_EQ(item.exchangeRate, c.rate);
        EXPECT_EQ(item.isBase, c.isBase);
    }
}

TEST(LookupRecords, ItemKindsReadTheirOwnFields)
{
    // The id and a flag come as text here; "4" reads as 4 and "true" as true.
    const PaymentMethodItem pm = PaymentMethodItem::fromJson(j(R"({"id": "4", "code": "MPESA", "name": "M-Pesa", "requiresReference": true, "isMobileMoney": "true"})"));
    EXPECT_EQ(pm.id, 4);
    EXPECT_TRUE(pm.requiresReference);
    EXPECT_TRUE(pm.isMobileMoney);

    const SermonTypeItem st = SermonTypeItem::fromJson(j(R"({"id": 2, "code": "DEVOTIONAL", "isDevotional": true})"));
    EXPECT_EQ(st.code, "DEVOTIONAL");
    // A missing name is an empty text, and the code isn't put in its place, unlike the currency
    // symbol.
    EXPECT_EQ(st.name, "");
    EXPECT_TRUE(st.isDevotional);

    const DocumentCategoryItem dc = DocumentCategoryItem::fromJson(j(R"({"code": "BAPTISM", "forMembers": true})"));
    EXPECT_TRUE(dc.forMembers);
    EXPECT_FALSE(dc.forChurch);

    const LookupItem empty = LookupItem::fromJson(j("{}"));
    EXPECT_EQ(empty.id, 0);
    EXPECT_TRUE(empty.code.isEmpty());
}

TEST(LookupRecords, ListsSkipNonObjectsAndDefaultToEmpty)
{
    // Each list shows another kind of bad input: stray values among the funds, an object where the
    // currencies should be a list, and an array inside the group roles. Bad entries are skipped,
    // and a list that is no array reads as empty.
    const Lookups l = Lookups::fromJson(j(R"({
        "Funds": [{"id": 1, "name": "Tithe"}, 5, "x", null, {"id": 2, "name": "Offering"}],
        "currencies": {"id": 1},
        "sermonTypes": [{"code": "SERMON"}],
        "groupRoles": [[{"id": 9}]]
    })"));
    ASSERT_EQ(l.funds.size(), 2);
    EXPECT_EQ(l.funds[1].name, "Offering");
    EXPECT_TRUE(l.currencies.isEmpty());
    EXPECT_EQ(l.sermonTypes.size(), 1);
    EXPECT_TRUE(l.groupRoles.isEmpty());
    EXPECT_TRUE(l.sermonTopics.isEmpty());
    // A document that is no object at all gives empty lists as well.
    EXPECT_TRUE(Lookups::fromJson(j("null")).funds.isEmpty());
}

TEST(LookupRecords, BaseCurrency)
{
    const auto cur = [](qint64 id, bool base) { return CurrencyItem{.id = id, .isBase = base}; };
    struct Case {
        QList<CurrencyItem> currencies;
        std::optional<qint64> expected;
    };
    // The first currency marked as base wins, so 2 is taken over 3. With none marked the first in
    // the list stands in, here 7, and an empty list has no base.
    const Case cases[] = {
        {{cur(1, false), cur(2, true), cur(3, true)}, 2},
        {{cur(7, false), cur(8, false)}, 7},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        Lookups l;
        l.currencies = c.currencies;
        const auto base = l.baseCurrency();
        ASSERT_EQ(base.has_value(), c.expected.has_value());
        if (base) {
            EXPECT_EQ(base->id, *c.expected);
        }
    }
}

// The wanted name is trimmed and put in upper case, while an item's name is put in upper case but
// not trimmed. So "  male  " becomes "MALE" and finds 1, and "Female" passes over item 2, whose
// name ends in a blank, and finds 3, whose "female" becomes "FEMALE".
TEST(LookupRecords, NamedMatchesTrimmedUpperCaseOnly)
{
    const QList<LookupItem> items = {{1, "M", "MALE"}, {2, "F", "FEMALE "}, {3, "X", "female"}};
    struct Case {
        std::optional<QString> name;
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        {QStringLiteral("  male  "), 1},
        {QStringLiteral("Female"), 3},  // "FEMALE " keeps its blank and never matches
        {QStringLiteral("FEMALE "), 3},
        {QStringLiteral("other"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.value_or(QStringLiteral("<none>")).toStdString());
        const auto found = Lookups::named(items, c.name);
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (found) {
            EXPECT_EQ(found->id, *c.expected);
        }
    }

    const QList<PaymentMethodItem> methods = {{.id = 5, .name = QStringLiteral("Cash")}, {.id = 6, .name = QStringLiteral("M-Pesa")}};
    // byName compares by the same rule but gets the name from a function, which lets it search
    // lists of other item types: " m-pesa" finds "M-Pesa".
    const auto pm = Lookups::byName(methods, QStringLiteral(" m-pesa"), [](const PaymentMethodItem& m) { return m.name; });
    ASSERT_TRUE(pm);
    EXPECT_EQ(pm->id, 6);
}

// A plain item is identified by its id, whatever its code and name say. Sermon types and document
// categories go by their code, whatever their id.
TEST(LookupRecords, Equality)
{
    const LookupItem a{.id = 3, .code = "A", .name = "One"};
    const LookupItem b{.id = 3, .code = "B", .name = "Two"};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, (LookupItem{.id = 4, .code = "A", .name = "One"}));
    // This checks the hash along with the comparison: equal items must hash alike, or the set
    // could hold both.
    EXPECT_EQ(QSet<LookupItem>({a, b}).size(), 1);

    const SermonTypeItem s1{.id = 1, .code = "SERMON"};
    const SermonTypeItem s2{.id = 2, .code = "SERMON", .name = "Other"};
    EXPECT_EQ(s1, s2);
    EXPECT_NE(s1, (SermonTypeItem{.id = 1, .code = "DEVOTIONAL"}));
    EXPECT_EQ(QSet<SermonTypeItem>({s1, s2}).size(), 1);

    EXPECT_EQ((DocumentCategoryItem{.id = 1, .code = "DEED"}), (DocumentCategoryItem{.id = 9, .code = "DEED"}));

    // A plain item never equals a richer one, and currencies and payment methods have no equality.
    static_assert(!std::equality_comparable_with<LookupItem, CurrencyItem>);
    static_assert(!std::equality_comparable_with<LookupItem, SermonTypeItem>);
    // Checked while compiling, so giving either type an operator== breaks the build here, not a
    // test run.
    static_assert(!std::equality_comparable<CurrencyItem>);
    static_assert(!std::equality_comparable<PaymentMethodItem>);
}
