#pragma once
// Money as it is stored: whole cents. A gift's lines are rounded one by one and its total
// is the sum of the rounded lines, so the lines always add up to the gift.
#include <QList>

class Money {
public:
    Money() = delete;

    // The amount to two decimals, halves away from zero, decided on the decimal digits the
    // amount was written with: 1.005 gives 1.01 and -0.005 gives -0.01, though the nearest
    // binary value of each lies just below the half. No "-0"; NaN and infinities stay as
    // they are, as do amounts too large to carry cents.
    static double round(double amount);
    // The sum of the rounded amounts, itself exactly two decimals (0.1 + 0.2 gives 0.30).
    static double total(const QList<double>& amounts);
};
