#pragma once
// Gifts whose lines need rounding, for every place that adds lines up: the local store,
// the gift form and the importer. Each line is kept to the cent, halves away from zero,
// and the total is the sum of what is kept.
#include <QList>

#include <optional>

struct GiftLineCase {
    const char* what;
    QList<double> typed;
    // What each line keeps, and the gift's total; none when the gift is refused.
    std::optional<QList<double>> kept;
    double total = 0.0;
};

inline const QList<GiftLineCase>& giftLineCases()
{
    static const QList<GiftLineCase> cases{
        {"two lines of 0.004 keep nothing", {0.004, 0.004}, std::nullopt},
        {"1.004 twice is 2.00, not 2.01", {1.004, 1.004}, QList<double>{1.00, 1.00}, 2.00},
        {"half a cent is a cent", {0.005}, QList<double>{0.01}, 0.01},
        {"three thirds", {33.333, 33.333, 33.333}, QList<double>{33.33, 33.33, 33.33}, 99.99},
        // Each lies just below its half in binary.
        {"halves as written", {1.005, 2.675}, QList<double>{1.01, 2.68}, 3.69},
    };
    return cases;
}
