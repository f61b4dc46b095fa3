#pragma once
#include <QString>

// Display texts of numbers and money, alike on every screen and in every store. The
// grouping, the decimal point and the compact suffixes are English whatever the
// machine's locale, so a figure never changes its look with the user's settings.
class Fmt {
public:
    Fmt() = delete;

    // "KES 1,500" or "KES 1,500.50": cents only when there are some.
    static QString money(double amount, const QString& currency = QStringLiteral("KES"));
    // Compact from 100,000 on ("KES 150K"), else exactly money().
    static QString moneyCompact(double amount, const QString& currency = QStringLiteral("KES"));
    // Compact from 10,000 on ("12.3K"), else the whole number.
    static QString compact(double value);
    static QString count(double value);

    // The two number forms the others are built from, for stores that compose their
    // own texts: "#,##0" (rounded, halves away from zero) and the short compact form
    // (K, M, B, T with at least three significant digits, no grouping).
    static QString whole(double value);
    static QString compactForm(double value);
};
