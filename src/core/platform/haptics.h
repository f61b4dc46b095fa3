#pragma once
// Haptic feedback. Desktops have none, so each kind is only counted (tests read the counts).
#include <atomic>

class Haptics {
public:
    enum class Kind { selectionClick, lightTap, mediumTap };

    static void selectionClick() { fire(Kind::selectionClick); }
    static void lightTap() { fire(Kind::lightTap); }
    static void mediumTap() { fire(Kind::mediumTap); }

    static int count(Kind kind) { return counts()[int(kind)].load(); }
    static void resetCounts()
    {
        for (std::atomic<int>& c : counts())
            c.store(0);
    }

private:
    static void fire(Kind kind) { ++counts()[int(kind)]; }
    static std::atomic<int> (&counts())[3]
    {
        static std::atomic<int> values[3] = {0, 0, 0};
        return values;
    }
};
