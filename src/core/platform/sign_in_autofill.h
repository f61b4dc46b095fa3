#pragma once
// The system's autofill, told that a sign-in has finished so it may offer to keep the
// credentials. Desktops have no such service, so the notice is only counted (tests read it).
#include <atomic>

class SignInAutofill {
public:
    static void finished() { ++counter(); }

    static int finishedCount() { return counter().load(); }
    static void resetCounts() { counter().store(0); }

private:
    static std::atomic<int>& counter()
    {
        static std::atomic<int> value{0};
        return value;
    }
};
