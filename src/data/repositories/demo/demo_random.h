#pragma once
#include <QtGlobal>

// The demo church's own pseudo-random source (SplitMix64). Standard distributions differ
// between standard libraries, so the draws are made here from plain 64-bit arithmetic:
// the same seed gives the same church on every platform.
class DemoRandom {
public:
    explicit DemoRandom(quint64 seed) : m_state(seed) {}

    // A whole number from 0 to n - 1; n must be at least 1.
    int rand(int n);
    // A real number in [0, 1).
    double unit();

private:
    quint64 next();

    quint64 m_state;
};
