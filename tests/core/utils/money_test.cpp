/*
 * Checks rounding to the cent and totals built from already rounded amounts, comparing doubles
 * exactly.
 */
#include "core/utils/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(MoneyTest, RoundsToTheCentHalvesAwayFromZero)
{
    // The double nearest to 1.005 lies slightly below it, so multiplying by 100 and rounding would
    // give 1.00; the expected 1.01 follows the decimal as written.
    const struct {
        double amount, cents;
    } cases[] = {
        {0.004, 0.0},     {0.005, 0.01},    {-0.005, -0.01},  {1.005, 1.01},   {2.675, 2.68},       {-2.675, -2.68},
        {1.0049, 1.0},    {0.995, 1.0},     {99.995, 100.0},  {33.333, 33.33}, {1500, 1500},        {1500.5, 1500.5},
        {0.1, 0.1},       {12345678.905, 12345678.91},        {0.0001, 0.0},   {5e-7, 0.0},         {1e-20, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::round(c.amount), c.cents) << c.amount;
    // -0.0 equals 0.0 in a comparison, so only the sign bit can tell them apart.
    EXPECT_FALSE(std::signbit(Money::round(-0.004))) << "no -0";
    EXPECT_TRUE(std::isnan(Money::round(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(Money::round(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Money::round(1e300), 1e300);
}

TEST(MoneyTest, TheTotalIsTheSumOfTheRoundedAmounts)
{
    EXPECT_EQ(Money::total({0.004, 0.004}), 0.0);
    // Each amount rounds to 1.00 first; rounding the raw sum 2.008 would give 2.01.
    EXPECT_EQ(Money::total({1.004, 1.004}), 2.0);
    EXPECT_EQ(Money::total({0.1, 0.2}), 0.3) << "without the binary sum's 0.30000000000000004";
    EXPECT_EQ(Money::total({33.333, 33.333, 33.333}), 99.99);
    EXPECT_EQ(Money::total({}), 0.0);
}

}  // namespace
