#pragma once
#include <QtGlobal>

#include <chrono>
#include <coroutine>
#include <memory>

// The demo store's wait before each answer. Operations are let go one at a time, in the
// order they began to wait, so two operations started one after the other always do their
// work in that order, whatever order the event loop's timers fire in.
class DemoAnswerDelay {
public:
    explicit DemoAnswerDelay(std::chrono::milliseconds wait);
    ~DemoAnswerDelay();  // operations still waiting are never resumed
    DemoAnswerDelay(const DemoAnswerDelay&) = delete;
    DemoAnswerDelay& operator=(const DemoAnswerDelay&) = delete;

    struct State;

    class Awaiter {
    public:
        explicit Awaiter(State* state) : m_state(state) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume() const noexcept {}

    private:
        State* m_state;
    };

    // co_await it at the start of an operation.
    Awaiter turn() const { return Awaiter(m_state.get()); }

private:
    std::shared_ptr<State> m_state;
};
