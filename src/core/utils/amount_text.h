#pragma once
// Money amounts as the user types them into a form field, and back.
#include <QString>

#include <optional>

class AmountText {
public:
    AmountText() = delete;

    // The amount in a typed text: every "," removed and the rest trimmed, then only
    // ASCII digits with at most one "." among or beside them and an optional leading "-"
    // ("1,500.50", "-5", ".5", "5."). Anything else ("", "abc", "inf", "nan", "1e5",
    // "+5") is no number, so an infinite or exponent amount can never reach a store.
    static std::optional<double> read(const QString& text);
    // read(), with 0 for a text that is no number.
    static double value(const QString& text);
    // An existing amount for a field: two decimals when it has a fractional part, else
    // none, never with thousands separators (1500 gives "1500", 1500.5 gives "1500.50").
    static QString write(double amount);
};
