#include "data/repositories/demo/demo_random.h"

quint64 DemoRandom::next()
{
    quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int DemoRandom::rand(int n)
{
    Q_ASSERT(n > 0);
    const quint64 bound = quint64(n);
    // Rejecting the lowest (2^64 mod n) values leaves a range that divides evenly by n.
    const quint64 threshold = (0 - bound) % bound;
    quint64 r = next();
    while (r < threshold)
        r = next();
    return int(r % bound);
}

double DemoRandom::unit()
{
    return double(next() >> 11) * 0x1.0p-53;
}
