#include "core/utils/money.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace {

// Beyond this a double holds no cents any more.
constexpr double largestWithCents = 1e15;

}  // namespace

double Money::round(double amount)
{
    if (!std::isfinite(amount) || std::abs(amount) >= largestWithCents)
        return amount;
    // The shortest digits that read back as the amount: what was typed, not the binary
    // value's expansion (1.005 is 1.00499999999999989... in binary).
    char digits[64];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, std::abs(amount), std::chars_format::fixed);
    if (written.ec != std::errc())
        return amount;
    long long cents = 0;
    const char* p = digits;
    for (; p != written.ptr && *p != '.'; ++p)
        cents = cents * 10 + (*p - '0');
    int decimals = 0;
    bool roundUp = false;
    if (p != written.ptr)
        ++p;  // the point
    for (; p != written.ptr && decimals < 3; ++p, ++decimals) {
        if (decimals < 2)
            cents = cents * 10 + (*p - '0');
        else
            roundUp = *p >= '5';
    }
    for (; decimals < 2; ++decimals)
        cents *= 10;
    if (roundUp)
        ++cents;
    if (cents == 0)
        return 0.0;
    // Both exact, so the quotient is the double nearest to the decimal amount.
    const double rounded = double(cents) / 100.0;
    return amount < 0 ? -rounded : rounded;
}

double Money::total(const QList<double>& amounts)
{
    double sum = 0.0;
    for (const double amount : amounts)
        sum += round(amount);
    // The rounded lines are whole cents; rounding again drops what binary addition adds.
    return round(sum);
}
