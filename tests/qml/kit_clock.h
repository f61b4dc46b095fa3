#pragma once
// The day the QML test kits stand on: what a screen reads as "now" and "today" comes from
// here, never from the machine, and the kits' church servers issue their tokens on it too.
#include "support/fixed_clock.h"

#include <memory>

inline std::shared_ptr<FixedClock> qmlKitClock()
{
    return std::make_shared<FixedClock>(2026, 3, 10, 9, 30);
}
