#pragma once
#include <QString>

#include <charconv>
#include <cmath>

// A real number's shortest decimal text that reads back to the same value, never with an
// exponent (1e20 is "100000000000000000000", 0.1 is "0.1", 1500.0 is "1500").
inline QString shortestFixed(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NaN") : value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char text[400];  // the longest fixed form of a double has 309 integer digits
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
    return QString::fromLatin1(text, qsizetype(end - text));
}
