/*
 * Fixes the rules by which values are taken out of JSON: how a key is matched, how each kind of
 * scalar converts, what comes back when nothing fits, and how dates are read and written. The
 * tests parse a short text, wrap it in JsonRead and ask for values by key. Plain accessors fall
 * back to a default, while those ending in OrNull answer nullopt. The last tests cover dateOnly
 * and the text form that json::dump and json::parse work with.
 */
#include "data/models/json.h"

#include "local_zone.h"
#include "support/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
}

// An exactly spelled key is taken first, and a null under it ends the search: {"id": null, "ID":
// 7} gives 0, not 7. Without an exact key, letter case is ignored.
TEST(JsonReadKeyRule, ExactKeyWinsEvenWhenNull)
{
    const Json a = j(R"({"ID": 7})");
    EXPECT_EQ(JsonRead(a).integer("id"), 7);
    const Json b = j(R"({"id": null, "ID": 7})");
    EXPECT_EQ(JsonRead(b).integer("id"), 0);
    // When two keys differ from the wanted one by case alone, the one that stands first in the
    // text wins, so swapping them swaps the answer.
    const Json c = j(R"({"NaMe": "first", "nAmE": "second"})");
    EXPECT_EQ(JsonRead(c).str("name"), "first");
    const Json d = j(R"({"nAmE": "second", "NaMe": "first"})");
    EXPECT_EQ(JsonRead(d).str("name"), "second");
    const Json notObject = j("[1,2]");
    EXPECT_EQ(JsonRead(notObject).str("x", "dflt"), "dflt");
    // Beyond ASCII, Unicode's rules: "É" lowers to "é", and the Kelvin sign to "k".
    const Json accented = j("{\"NAM\xC3\x89\": \"accented\"}");
    EXPECT_EQ(JsonRead(accented).str("nam\xC3\xA9"), "accented");
    const Json kelvin = j("{\"\xE2\x84\xAA\x65y\": \"kelvin\", \"KEY\": \"later\"}");
    // The Kelvin sign takes three bytes where "k" takes one, so the lengths in bytes can't be used
    // to rule a key out. It also stands before "KEY" and therefore wins.
    EXPECT_EQ(JsonRead(kelvin).str("key"), "kelvin");
    // The whole key has to match: one letter more or less finds nothing, and value() then compares
    // equal to null.
    EXPECT_EQ(JsonRead(kelvin).value("keys"), nullptr);
    EXPECT_EQ(JsonRead(kelvin).value("ke"), nullptr);
}

TEST(JsonReadScalars, TableOfValues)
{
    const Json o = j(R"({
        "int": 12, "neg": -2.5, "real": 12.9, "text15": "15", "text15pad": " 15 ", "text1_5": "1.5", "yes": true,
        "five": 5, "t250": "2.50", "letters": "abc", "nan": "NaN", "inf": "inf", "infinity": "Infinity",
        "upperTrue": "TRUE", "yesText": "yes", "falseText": "false", "one": 1, "empty": "", "zero": 0,
        "blank": "  ", "nul": null, "huge": 1e300, "bigText": "99999999999999999999", "whole": 2.0
    })");
    const JsonRead r(o);
    EXPECT_EQ(r.integer("int"), 12);
    EXPECT_EQ(r.integer("real"), 12);
    // Reals are cut towards zero, not rounded down: -2.5 gives -2 and 12.9 gives 12.
    EXPECT_EQ(r.integer("neg"), -2);
    EXPECT_EQ(r.integer("text15"), 15);
    EXPECT_EQ(r.integer("text15pad"), 15);
    // Blanks around an integer text are accepted, but a text with a fraction is no integer and
    // gives the default, unlike the real 12.9 above.
    EXPECT_EQ(r.integer("text1_5", 9), 9);
    // A true is not read as 1, neither here nor by number() below.
    EXPECT_EQ(r.integer("yes", 9), 9);
    EXPECT_EQ(r.integer("missing", 9), 9);
    EXPECT_EQ(r.integer("nul", 9), 9);
    // Values outside the range of qint64, as a real or as text, give the default; they are neither
    // clamped nor wrapped.
    EXPECT_EQ(r.integer("huge", 9), 9);
    EXPECT_EQ(r.integer("bigText", 9), 9);
    EXPECT_EQ(r.intOrNull("huge"), std::nullopt);
    EXPECT_EQ(r.intOrNull("real"), 12);
    EXPECT_EQ(r.intOrNull("nul"), std::nullopt);
    EXPECT_EQ(r.intOrNull("letters"), std::nullopt);

    EXPECT_DOUBLE_EQ(r.number("five"), 5.0);
    EXPECT_DOUBLE_EQ(r.number("t250"), 2.5);
    EXPECT_DOUBLE_EQ(r.number("letters", 3.0), 3.0);
    // Texts that name a non-finite value are refused, so such a field can't bring NaN or infinity
    // into a sum.
    EXPECT_DOUBLE_EQ(r.number("nan", 3.0), 3.0);
    EXPECT_DOUBLE_EQ(r.number("inf", 3.0), 3.0);
    EXPECT_DOUBLE_EQ(r.number("infinity", 3.0), 3.0);
    EXPECT_DOUBLE_EQ(r.number("yes", 3.0), 3.0);
    EXPECT_EQ(r.numberOrNull("nul"), std::nullopt);
    EXPECT_EQ(r.numberOrNull("nan"), std::nullopt);
    EXPECT_EQ(r.numberOrNull("t250"), 2.5);

    EXPECT_TRUE(r.flag("upperTrue"));
    // A text that isn't "true" in some letter case is false, even when the default is true. The
    // default applies to other kinds, such as the number 1 below, which follows whatever default
    // is given.
    EXPECT_FALSE(r.flag("yesText", true));
    EXPECT_FALSE(r.flag("falseText", true));
    EXPECT_TRUE(r.flag("one", true));
    EXPECT_FALSE(r.flag("one"));
    EXPECT_TRUE(r.flag("yes"));

    // An empty text counts as no text, while one made of blanks is kept as it is.
    EXPECT_EQ(r.strOrNull("empty"), std::nullopt);
    EXPECT_EQ(r.strOrNull("zero"), QString("0"));
    EXPECT_EQ(r.strOrNull("blank"), QString("  "));
    EXPECT_EQ(r.strOrNull("nul"), std::nullopt);
    EXPECT_EQ(r.str("int"), "12");
    EXPECT_EQ(r.str("yes"), "true");
    // A real keeps its decimal point, so 2.0 doesn't turn into "2", while the integer 12 reads as
    // "12".
    EXPECT_EQ(r.str("whole"), "2.0");
    EXPECT_EQ(r.str("neg"), "-2.5");
    EXPECT_EQ(r.str("nul", "d"), "d");
    EXPECT_EQ(r.str("missing"), "");
}

// JSON text has no spelling for NaN or infinity, so these values are put into the object directly.
TEST(JsonReadScalars, NonFiniteRealsNeverBecomeIntegers)
{
    Json o = Json::object();
    o["nan"] = std::numeric_limits<double>::quiet_NaN();
    o["inf"] = std::numeric_limits<double>::infinity();
    // Just past the qint64 limit of about 9.22e18. Casting such a real to an integer is undefined
    // in C++, so the range has to be checked before the cast.
    o["big"] = 9.3e18;
    const JsonRead r(o);
    EXPECT_EQ(r.integer("nan", 4), 4);
    EXPECT_EQ(r.integer("inf", 4), 4);
    EXPECT_EQ(r.integer("big", 4), 4);
    EXPECT_EQ(r.intOrNull("nan"), std::nullopt);
    EXPECT_EQ(r.numberOrNull("inf"), std::nullopt);
}

TEST(JsonReadCollections, StringsListsAndObjects)
{
    const Json o = j(R"({"s": ["a", 1, null], "plain": "a", "l": [{"id": 1}, 3, "x", {"id": 2}], "o": {"k": 1}, "n": 5})");
    const JsonRead r(o);
    // Inside a list each entry is turned into text, so null becomes "null", whereas str() treats a
    // null field as missing.
    EXPECT_EQ(r.strings("s"), QStringList({"a", "1", "null"}));
    EXPECT_TRUE(r.strings("plain").isEmpty());
    // The reader is run on the objects alone: 3 and "x" are skipped, which leaves the ids 1 and 2.
    const auto ids = r.list("l", [](const Json& item) { return JsonRead(item).integer("id"); });
    EXPECT_EQ(ids, QList<qint64>({1, 2}));
    EXPECT_TRUE(r.list("plain", [](const Json&) { return 0; }).isEmpty());
    EXPECT_EQ(r.obj("o")["k"], 1);
    // obj() hands back an empty object where there is none, so reads can be chained; objOrNull()
    // is for callers who need to know the difference.
    EXPECT_TRUE(r.obj("n").is_object());
    EXPECT_TRUE(r.obj("n").empty());
    EXPECT_TRUE(r.objOrNull("o").has_value());
    EXPECT_FALSE(r.objOrNull("n").has_value());
}

TEST(JsonReadDates, Grammar)
{
    struct Case {
        const char* text;
        bool parses;
        QDateTime expected;
    };
    const auto local = [](int y, int mo, int d, int h = 0, int mi = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime); };
    // The date and time are taken as written, in local time: a Z or an offset is accepted but not
    // applied, and seconds are dropped. So 08:15:59.999+03:00 gives 08:15 local. Export cells
    // differ, as they keep both.
    const std::vector<Case> cases = {
        {"2024-03-05", true, local(2024, 3, 5)},
        {"2024-03-05T23:30:00Z", true, local(2024, 3, 5, 23, 30)},
        {"2024-03-05 08:15", true, local(2024, 3, 5, 8, 15)},
        {"2024-03-05T08:15:59.999+03:00", true, local(2024, 3, 5, 8, 15)},
        {"2024-03-05T08:15:07.1234-0500", true, local(2024, 3, 5, 8, 15)},
        {"2024-02-30", false, {}},
        {"2024-3-5", false, {}},
        {"05/03/2024", false, {}},
        {"2024-03-05T25:00", false, {}},
        {"not a date", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Json o = Json::object();
        o["d"] = c.text;
        const auto got = JsonRead(o).dateOrNull("d");
        // Asserted, because the value is dereferenced right after.
        ASSERT_EQ(got.has_value(), c.parses);
        if (c.parses) {
            EXPECT_EQ(*got, c.expected);
            EXPECT_EQ(got->timeSpec(), Qt::LocalTime);
        }
    }
    const Json o = j(R"({"nul": null})");
    EXPECT_EQ(JsonRead(o).dateOrNull("nul"), std::nullopt);
    // The plain accessor has no empty state, so a missing date reads as local midnight on 1
    // January 1900.
    EXPECT_EQ(JsonRead(o).date("missing"), local(1900, 1, 1));
}

// A date or time the clocks skip still reads as a real moment of that day, not an invalid one.
TEST(JsonReadDates, TimesTheClocksSkipMoveOn)
{
    const LocalZone zone(LocalZone::midnightGapZone);
    if (!LocalZone::hasMidnightGap())
        GTEST_SKIP() << "this system has no zone whose clocks skip midnight";
    const QDate day = LocalZone::midnightGapDay();
    const Json o = j(R"({"day": "2024-09-08", "early": "2024-09-08T00:30:00Z", "later": "2024-09-08T10:15"})");
    const JsonRead r(o);
    // The clocks go from 00:00 to 01:00 on this day, so 00:00 becomes 01:00 and 00:30 becomes
    // 01:30, while 10:15 lies outside the gap and stays. The Z on "early" is ignored here too.
    for (const auto& [key, expected] : {std::pair{"day", QTime(1, 0)}, {"early", QTime(1, 30)}, {"later", QTime(10, 15)}}) {
        SCOPED_TRACE(key);
        const QDateTime got = r.date(key);
        EXPECT_TRUE(got.isValid());
        EXPECT_EQ(got.date(), day);
        EXPECT_EQ(got.time(), expected);
        EXPECT_EQ(dateOnly(got), "2024-09-08");
    }
}

// The year is padded to four digits, so 999 gives "0999". A UTC time of 23:30 yields its own date
// and isn't moved into the local zone first.
TEST(DateOnly, PadsYearMonthAndDay)
{
    EXPECT_EQ(dateOnly(QDate(2024, 3, 5)), "2024-03-05");
    EXPECT_EQ(dateOnly(QDate(999, 12, 31)), "0999-12-31");
    EXPECT_EQ(dateOnly(QDateTime(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC)), "2024-03-05");
}

TEST(JsonText, KeyOrderIsKeptBothWays)
{
    const Json o = j(R"({"zeta": 1, "alpha": 2, "mid": 3})");
    // Keys come out in the order they were read or added, not sorted, and a null is written out
    // instead of being left out.
    EXPECT_EQ(json::dump(o), R"({"zeta":1,"alpha":2,"mid":3})");
    Json w = Json::object();
    w["b"] = 1;
    w["a"] = nullptr;
    EXPECT_EQ(json::dump(w), R"({"b":1,"a":null})");
    // Malformed text gives a discarded value instead of an exception, so callers have to ask
    // is_discarded().
    EXPECT_TRUE(json::parse("{bad").is_discarded());
}
