/*
 * Holds the texts made by Fmt against tables of expected strings, for numbers, dates, names and
 * phone numbers. The number and date tests use fixtures that swap the process-wide default locale
 * and restore it afterwards, so a text that took its grouping or month names from the machine
 * would fail. Relative days and greetings get their current time from the test, so the results do
 * not depend on when it runs. Some date tests also set a local time zone before they build the
 * local times that depend on it.
 */
#include "core/utils/fmt.h"

#include "local_zone.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <limits>
#include <vector>

namespace {
struct Case {
    double in;
    const char* out;
};

// Takes any callable with one double, so functions with a second, defaulted argument are wrapped
// in a lambda: a function pointer would lose the default.
template <typename F>
void expectAll(const std::vector<Case>& cases, F format)
{
    for (const auto& c : cases) {
        // Without std::fixed the stream keeps six significant digits, and 99999.99 would show up
        // in a failure as 100000.
        SCOPED_TRACE(testing::Message() << std::fixed << c.in);
        EXPECT_EQ(format(c.in), QString::fromUtf8(c.out));
    }
}

// Runs with the machine's locale set to another one: the texts must not change.
class MachineLocale : public ::testing::Test {
protected:
    // m_saved is initialised before this body runs, and a default-constructed QLocale copies the
    // current default, so it holds the old locale by the time the new one is set.
    explicit MachineLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~MachineLocale() override { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;  // the default before the test
};

// German groups with "." and writes "Mrz".
class FmtTest : public MachineLocale {
protected:
    FmtTest() : MachineLocale(QLocale(QLocale::German, QLocale::Germany)) {}
};
}  // namespace

TEST_F(FmtTest, WholeRoundsHalvesAwayFromZeroAndGroups)
{
    // Rounding comes before grouping and before the sign is settled: 99999.6 becomes 100,000, and
    // -0.4 becomes 0 without a minus.
    expectAll({{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {0.5, "1"}, {-0.5, "-1"},
               {99999.6, "100,000"}, {-1234.4, "-1,234"}, {-0.4, "0"}, {-0.0, "0"}, {1e15, "1,000,000,000,000,000"}},
              Fmt::whole);
}

TEST_F(FmtTest, CompactFormKeepsThreeSignificantDigitsAndCarries)
{
    // Three significant digits are kept and trailing zeros dropped: 1234567 gives 1.23M, 1200000
    // gives 1.2M. Halves round up in size, so 12350, which is 12.35K, gives 12.4K.
    expectAll({{12345, "12.3K"},
               {12350, "12.4K"},
               {150000, "150K"},
               {1200000, "1.2M"},
               {1234567, "1.23M"},
               {-25000, "-25K"},
               {10000, "10K"},
               {999499, "999K"},
               {999500, "1M"},     // 999.5K rounds up into the next unit
               {999960, "1M"},
               {99960, "100K"},    // carry within the unit drops the decimal
               {999999999, "1B"},
               {-999960, "-1M"},
               {2.5e12, "2.5T"},
               {1.5e15, "1500T"},  // no unit above T, and no grouping
               {0, "0"}},
              Fmt::compactForm);
}

TEST_F(FmtTest, CompactSwitchesAtTenThousand)
{
    // The switch looks at the size of the value before rounding: 9999.6 is still below ten
    // thousand, so it is written in full as 10,000 and not as 10K.
    expectAll({{9999, "9,999"}, {9999.6, "10,000"}, {10000, "10K"}, {-10000, "-10K"}, {-9999.4, "-9,999"},
               {12345, "12.3K"}, {-0.3, "0"}},
              Fmt::compact);
}

TEST_F(FmtTest, MoneyDropsCentsOnlyWhenThereAreNone)
{
    // Cents are judged after rounding to two decimals: 12.999 becomes 13.00 and loses them, while
    // 0.05 keeps both digits. An amount that rounds to zero also loses its minus.
    expectAll({{1500, "KES 1,500"}, {1500.5, "KES 1,500.50"}, {12.999, "KES 13"}, {0, "KES 0"}, {-250, "KES -250"},
               {0.004, "KES 0"}, {-0.004, "KES 0"}, {-1500.5, "KES -1,500.50"}, {0.05, "KES 0.05"},
               {1234567.891, "KES 1,234,567.89"}},
              [](double v) { return Fmt::money(v); });
    EXPECT_EQ(Fmt::money(99.95, QStringLiteral("USD")), QStringLiteral("USD 99.95"));
}

TEST_F(FmtTest, MoneyCompactFromOneHundredThousand)
{
    // The limit applies to the unrounded size, so 99999.99 keeps its cents and does not turn into
    // 100K. Above the limit the carry works as in the compact form: 999999 gives 1M.
    expectAll({{99999.5, "KES 99,999.50"}, {99999.99, "KES 99,999.99"}, {99999.6, "KES 99,999.60"},
               {100000, "KES 100K"}, {150000, "KES 150K"}, {-250000, "KES -250K"}, {-99999.99, "KES -99,999.99"},
               {999999, "KES 1M"}},
              [](double v) { return Fmt::moneyCompact(v); });
    EXPECT_EQ(Fmt::moneyCompact(1200000, QStringLiteral("USD")), QStringLiteral("USD 1.2M"));
}

TEST_F(FmtTest, NonFiniteValuesDoNotCrash)
{
    // NaN and the infinities have no digits to group or scale, so they are written as a word or
    // sign, with the currency still in front and no unit behind.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Fmt::whole(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NaN"));
    EXPECT_EQ(Fmt::compact(-inf), QStringLiteral("-∞"));
    EXPECT_EQ(Fmt::moneyCompact(inf), QStringLiteral("KES ∞"));
}

namespace {

struct DateCase {
    QDate day;
    const char* out;
};

// The default of ten in the morning keeps a value well away from midnight in tests where only the
// day matters.
QDateTime local(int y, int m, int d, int hour = 10, int minute = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hour, minute), Qt::LocalTime);
}

// British English writes "Sept" and "Tues".
class FmtDatesTest : public MachineLocale {
protected:
    FmtDatesTest() : MachineLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)) {}
};

}  // namespace

TEST_F(FmtDatesTest, PatternsUseTheValuesOwnFieldsInUsEnglish)
{
    // The day has no leading zero but hours and minutes do, as 5 Mar and 09:05 show.
    const QDateTime at = local(2024, 3, 5, 14, 7);
    EXPECT_EQ(Fmt::date(at), QStringLiteral("5 Mar 2024"));
    EXPECT_EQ(Fmt::shortDate(at), QStringLiteral("5 Mar"));
    EXPECT_EQ(Fmt::dateTime(at), QStringLiteral("5 Mar 2024, 14:07"));
    EXPECT_EQ(Fmt::dateTime(local(2024, 9, 15, 9, 5)), QStringLiteral("15 Sep 2024, 09:05"));
    EXPECT_EQ(Fmt::date(QDate(2024, 9, 1)), QStringLiteral("1 Sep 2024"));
    EXPECT_EQ(Fmt::shortDate(QDate(2024, 12, 31)), QStringLiteral("31 Dec"));

    // A UTC value late in the evening keeps its UTC day in a zone already past midnight.
    LocalZone zone("Africa/Nairobi");
    // Nairobi is three hours ahead of UTC, so this moment is 02:30 on 6 March there. A conversion
    // to local time would show the wrong day.
    const QDateTime utc(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC);
    EXPECT_EQ(Fmt::dateTime(utc), QStringLiteral("5 Mar 2024, 23:30"));
    EXPECT_EQ(Fmt::date(utc), QStringLiteral("5 Mar 2024"));
}

TEST_F(FmtDatesTest, RelativeDayCountsBackFromToday)
{
    const QDateTime now = local(2024, 3, 13);  // a Wednesday
    // Weekday names reach back six days, to Thursday 7 March. Seven days back is a Wednesday again
    // and would be ambiguous, so the date is added. Later days of the same year get weekday and
    // date, and days of another year get the year instead of the weekday.
    const std::vector<DateCase> cases = {
        {QDate(2024, 3, 13), "Today"},        {QDate(2024, 3, 12), "Yesterday"},   {QDate(2024, 3, 11), "Monday"},
        {QDate(2024, 3, 7), "Thursday"},      {QDate(2024, 3, 6), "Wed, 6 Mar"},   {QDate(2024, 3, 14), "Thu, 14 Mar"},
        {QDate(2024, 9, 3), "Tue, 3 Sep"},    {QDate(2023, 12, 25), "25 Dec 2023"}, {QDate(2025, 1, 2), "2 Jan 2025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(Fmt::relativeDay(c.day, now), QString::fromUtf8(c.out));
        // One minute before midnight must give the same text as the bare date, since only the
        // calendar day counts.
        EXPECT_EQ(Fmt::relativeDay(QDateTime(c.day, QTime(23, 59), Qt::LocalTime), now), QString::fromUtf8(c.out));
    }

    // Across the turn of the year.
    const QDateTime newYear = local(2025, 1, 1, 0, 5);
    // Only ten minutes lie between the two, yet the day has changed.
    EXPECT_EQ(Fmt::relativeDay(local(2024, 12, 31, 23, 55), newYear), QStringLiteral("Yesterday"));
    // Six days back still earns a weekday name although the year differs; seven days back, on 25
    // December, falls to the form with the year.
    EXPECT_EQ(Fmt::relativeDay(QDate(2024, 12, 26), newYear), QStringLiteral("Thursday"));
    EXPECT_EQ(Fmt::relativeDay(QDate(2024, 12, 25), newYear), QStringLiteral("25 Dec 2024"));
}

TEST_F(FmtDatesTest, UntilDayCountsCalendarDays)
{
    // The evening hour matters: 08:00 on the next day is only 14 hours away, and must still be
    // Tomorrow.
    const QDateTime now = local(2024, 3, 13, 18, 0);
    const std::vector<DateCase> cases = {
        {QDate(2024, 3, 13), "Today"},    {QDate(2024, 3, 14), "Tomorrow"},  {QDate(2024, 3, 16), "In 3 days"},
        {QDate(2024, 3, 12), "1 days ago"}, {QDate(2024, 3, 11), "2 days ago"}, {QDate(2025, 3, 13), "In 365 days"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(Fmt::untilDay(c.day, now), QString::fromUtf8(c.out));
        EXPECT_EQ(Fmt::untilDay(QDateTime(c.day, QTime(8, 0), Qt::LocalTime), now), QString::fromUtf8(c.out));
    }
}

// A midnight-to-midnight difference is 23 hours across a clocks-forward night; the
// calendar still counts one day.
TEST_F(FmtDatesTest, DaysAcrossAClockChangeStayWhole)
{
    {
        LocalZone zone("Europe/Berlin");  // clocks forward on 31 March 2024
        EXPECT_EQ(Fmt::relativeDay(local(2024, 3, 30, 12, 0), local(2024, 3, 31, 10, 0)), QStringLiteral("Yesterday"));
        EXPECT_EQ(Fmt::untilDay(local(2024, 3, 31, 12, 0), local(2024, 3, 30, 10, 0)), QStringLiteral("Tomorrow"));
        EXPECT_EQ(Fmt::relativeDay(QDate(2024, 3, 25), local(2024, 3, 31, 10, 0)), QStringLiteral("Monday"));
        // Five calendar days, but only 119 hours from midnight to midnight, which whole division
        // by 24 would turn into 4.
        EXPECT_EQ(Fmt::untilDay(QDate(2024, 4, 3), local(2024, 3, 29, 23, 30)), QStringLiteral("In 5 days"));
    }
    // The inner block has ended the Berlin zone object by now, so the two never overlap.
    LocalZone zone(LocalZone::midnightGapZone);
    // The skip stands after the Berlin checks, so those run even on a system that lacks this zone.
    if (!LocalZone::hasMidnightGap())
        GTEST_SKIP() << "the system has no data for " << LocalZone::midnightGapZone;
    const QDate gap = LocalZone::midnightGapDay();
    const QDateTime morning(gap, QTime(10, 0), Qt::LocalTime);
    EXPECT_EQ(Fmt::relativeDay(gap.addDays(-1), morning), QStringLiteral("Yesterday"));
    EXPECT_EQ(Fmt::relativeDay(gap, morning), QStringLiteral("Today"));
    EXPECT_EQ(Fmt::untilDay(gap, QDateTime(gap.addDays(-1), QTime(22, 0), Qt::LocalTime)), QStringLiteral("Tomorrow"));
}

TEST_F(FmtDatesTest, GreetingByTheLocalHour)
{
    // Each pair sits on both sides of a change, at 12:00 and at 17:00, with the first and last
    // minute of the day at the ends.
    const struct {
        int hour, minute;
        const char* out;
    } cases[] = {{0, 0, "Good morning"},     {11, 59, "Good morning"},   {12, 0, "Good afternoon"},
                 {16, 59, "Good afternoon"}, {17, 0, "Good evening"},    {23, 59, "Good evening"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hour * 100 + c.minute);
        EXPECT_EQ(Fmt::greeting(local(2024, 3, 13, c.hour, c.minute)), QString::fromUtf8(c.out));
    }
}

TEST(FmtText, TitleCasesEachWord)
{
    // Only whitespace starts a new word, so the letters after a hyphen or an apostrophe become
    // small. Runs of blanks, tabs and line ends shrink to one space, and none remain at the ends.
    const std::pair<QString, const char*> cases[] = {
        {QString(), ""},
        {QStringLiteral("   "), ""},
        {QStringLiteral("JANE WANJIKU"), "Jane Wanjiku"},
        {QStringLiteral("  mary \t  ACHIENG \n"), "Mary Achieng"},
        {QStringLiteral("MARY-ANN O'BRIEN"), "Mary-ann O'brien"},
        {QStringLiteral("général FUND"), "Général Fund"},
        {QStringLiteral("building"), "Building"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Fmt::title(in), QString::fromUtf8(out)) << in.toStdString();
}

TEST(FmtText, InitialsTakeTheFirstCodePointOfTheFirstAndLastWord)
{
    // Middle words are skipped, a single word gives one letter, and no word gives a question mark.
    // The emoji and the Deseret letters take two UTF-16 units each, so taking or upper-casing a
    // single QChar would break them.
    const std::pair<QString, const char*> cases[] = {
        {QString(), "?"},
        {QStringLiteral("   "), "?"},
        {QStringLiteral("  jane  "), "J"},
        {QStringLiteral("peter otieno"), "PO"},
        {QStringLiteral("jane mary wanjiku"), "JW"},
        {QStringLiteral("élodie"), "É"},
        {QStringLiteral("😀 smile"), "😀S"},
        {QStringLiteral("𐐨ee 𐐩ay"), "𐐀𐐁"},  // lower-case Deseret letters, outside the BMP
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Fmt::initials(in), QString::fromUtf8(out)) << in.toStdString();
}

TEST(FmtText, PhoneGroupsKenyanNumbersAndKeepsTheRest)
{
    // Separators are ignored when counting: exactly 12 digits that begin with 254 are regrouped.
    // Anything else comes back as it was typed, with its own spaces and plus sign.
    const std::pair<QString, const char*> cases[] = {
        {QString(), ""},
        {QStringLiteral("254712345678"), "+254 712 345 678"},
        {QStringLiteral("+254 712-345-678"), "+254 712 345 678"},
        {QStringLiteral("(254) 712 345 678"), "+254 712 345 678"},
        {QStringLiteral("0712 345 678"), "0712 345 678"},
        {QStringLiteral("25471234567"), "25471234567"},        // 11 digits
        {QStringLiteral("255712345678"), "255712345678"},      // another country
        {QStringLiteral("+254 7123 456 789"), "+254 7123 456 789"},  // 13 digits
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Fmt::phone(in), QString::fromUtf8(out)) << in.toStdString();
}
