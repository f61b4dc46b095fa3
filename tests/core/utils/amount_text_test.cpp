/*
 * Pins down how AmountText turns typed text into a number and a number back into text. The reading
 * test walks a table that pairs each text with the double expected, or with nullopt where the text
 * must be refused, and value() gives 0 for refused text. The writing test changes the process-wide
 * default locale and puts it back at its end, so that tests run after it see the old one.
 */
#include "core/utils/amount_text.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <optional>
#include <vector>

namespace {
struct ReadCase {
    const char* text;
    std::optional<double> amount;
};
}  // namespace

TEST(AmountText, ReadsDigitsWithOneDecimalPointAndAnOptionalMinus)
{
    // Commas are dropped wherever they stand, so "12,,34" reads as 1234, but at least one digit is
    // needed: "," and "." alone are refused.
    const std::vector<ReadCase> cases = {
        {"1,500", 1500},
        {"1,500.50", 1500.5},
        {"  250  ", 250},
        {"0", 0},
        {"-5", -5},
        {".5", 0.5},
        {"5.", 5},
        {"12,,34", 1234},
        {"007", 7},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {",", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1 500", std::nullopt},
        {"+5", std::nullopt},
        {"--5", std::nullopt},
        {"5-", std::nullopt},
        // What a bare toDouble would take, and a store would then keep.
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"infinity", std::nullopt},
        {"nan", std::nullopt},
        {"1e5", std::nullopt},
        {"1E308", std::nullopt},
        {"0x10", std::nullopt},
        // Digits of another script.
        {"\xd9\xa1\xd9\xa2", std::nullopt},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AmountText::read(QString::fromUtf8(c.text)), c.amount);
    }
}

TEST(AmountText, SoManyDigitsThatTheyOverflowAreNoNumber)
{
    // The largest double is about 1.8e308, so 400 nines overflow, while a 1 with 300 zeros still
    // fits.
    EXPECT_EQ(AmountText::read(QString(400, QLatin1Char('9'))), std::nullopt);
    EXPECT_EQ(AmountText::read(QStringLiteral("1") + QString(300, QLatin1Char('0'))), 1e300);
}

TEST(AmountText, ValueCountsNoNumberAsZero)
{
    EXPECT_EQ(AmountText::value(QStringLiteral("1,500.50")), 1500.5);
    EXPECT_EQ(AmountText::value(QStringLiteral("inf")), 0);
    EXPECT_EQ(AmountText::value(QString()), 0);
}

TEST(AmountText, WritesTwoDecimalsOnlyForAFraction)
{
    // The machine's locale must not bring in its grouping or decimal comma.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::vector<std::pair<double, const char*>> cases = {
        {1500, "1500"}, {1500.5, "1500.50"}, {0, "0"}, {-0.0, "0"}, {-5, "-5"}, {-2.25, "-2.25"},
        {1234567.891, "1234567.89"}, {0.5, "0.50"}, {100000000, "100000000"},
    };
    for (const auto& [amount, text] : cases)
        EXPECT_EQ(AmountText::write(amount), QString::fromLatin1(text)) << amount;
    // EXPECT_EQ lets the test go on after a mismatch, so this line is reached and the old default
    // returns even then.
    QLocale::setDefault(saved);
}

TEST(AmountText, AWrittenAmountReadsBack)
{
    // Only amounts with at most two decimals can come back equal: 1234567.891 would be written as
    // 1234567.89.
    for (const double amount : {1500.0, 1500.5, 0.25, 99999999.99, -3.0})
        EXPECT_EQ(AmountText::read(AmountText::write(amount)), amount) << amount;
}
