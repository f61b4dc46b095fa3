#include "core/utils/fmt.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <limits>
#include <vector>

namespace {
struct Case {
    double in;
    const char* out;
};

template <typename F>
void expectAll(const std::vector<Case>& cases, F format)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::fixed << c.in);
        EXPECT_EQ(format(c.in), QString::fromUtf8(c.out));
    }
}

// A machine set to German groups with "." and writes "Mrz": the texts must not change.
class FmtTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};
}  // namespace

TEST_F(FmtTest, WholeRoundsHalvesAwayFromZeroAndGroups)
{
    expectAll({{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {0.5, "1"}, {-0.5, "-1"},
               {99999.6, "100,000"}, {-1234.4, "-1,234"}, {-0.4, "0"}, {-0.0, "0"}, {1e15, "1,000,000,000,000,000"}},
              Fmt::whole);
}

TEST_F(FmtTest, CompactFormKeepsThreeSignificantDigitsAndCarries)
{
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
    expectAll({{9999, "9,999"}, {9999.6, "10,000"}, {10000, "10K"}, {-10000, "-10K"}, {-9999.4, "-9,999"},
               {12345, "12.3K"}, {-0.3, "0"}},
              Fmt::compact);
}

TEST_F(FmtTest, MoneyDropsCentsOnlyWhenThereAreNone)
{
    expectAll({{1500, "KES 1,500"}, {1500.5, "KES 1,500.50"}, {12.999, "KES 13"}, {0, "KES 0"}, {-250, "KES -250"},
               {0.004, "KES 0"}, {-0.004, "KES 0"}, {-1500.5, "KES -1,500.50"}, {0.05, "KES 0.05"},
               {1234567.891, "KES 1,234,567.89"}},
              [](double v) { return Fmt::money(v); });
    EXPECT_EQ(Fmt::money(99.95, QStringLiteral("USD")), QStringLiteral("USD 99.95"));
}

TEST_F(FmtTest, MoneyCompactFromOneHundredThousand)
{
    expectAll({{99999.5, "KES 99,999.50"}, {99999.99, "KES 99,999.99"}, {99999.6, "KES 99,999.60"},
               {100000, "KES 100K"}, {150000, "KES 150K"}, {-250000, "KES -250K"}, {-99999.99, "KES -99,999.99"},
               {999999, "KES 1M"}},
              [](double v) { return Fmt::moneyCompact(v); });
    EXPECT_EQ(Fmt::moneyCompact(1200000, QStringLiteral("USD")), QStringLiteral("USD 1.2M"));
}

TEST_F(FmtTest, NonFiniteValuesDoNotCrash)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Fmt::whole(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NaN"));
    EXPECT_EQ(Fmt::compact(-inf), QStringLiteral("-∞"));
    EXPECT_EQ(Fmt::moneyCompact(inf), QStringLiteral("KES ∞"));
}
