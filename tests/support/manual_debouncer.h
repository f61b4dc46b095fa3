#pragma once
// Debouncers that wait for the test: fire() runs the pending action at once.
#include "core/utils/debouncer.h"

#include <memory>
#include <vector>

class ManualDebouncer : public Debouncer {
public:
    explicit ManualDebouncer(std::chrono::milliseconds delay) : Debouncer(delay) {}

    void call(std::function<void()> action) override
    {
        m_action = std::move(action);
        ++calls;
    }
    void cancel() override { m_action = {}; }
    bool isPending() const override { return bool(m_action); }

    // Runs the pending action, as the timer would; false when nothing was pending.
    bool fire()
    {
        std::function<void()> action = std::exchange(m_action, {});
        if (!action)
            return false;
        action();
        return true;
    }

    int calls = 0;

private:
    std::function<void()> m_action;
};

// Makes manual debouncers and keeps sight of them (they are owned by the view model).
struct ManualDebouncers {
    std::vector<ManualDebouncer*> made;

    DebouncerFactory factory()
    {
        return [this](std::chrono::milliseconds delay) {
            auto debouncer = std::make_unique<ManualDebouncer>(delay);
            made.push_back(debouncer.get());
            return std::unique_ptr<Debouncer>(std::move(debouncer));
        };
    }
    ManualDebouncer& last() { return *made.back(); }
};
