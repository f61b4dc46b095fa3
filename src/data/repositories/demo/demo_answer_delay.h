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
    // Operations still waiting then end from the event loop with "Request cancelled." and
    // do none of their work: a coroutine never resumed would never free itself, nor
    // release whoever awaits it.
    ~DemoAnswerDelay();
    DemoAnswerDelay(const DemoAnswerDelay&) = delete;
    DemoAnswerDelay& operator=(const DemoAnswerDelay&) = delete;

    struct State;

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume() const;  // throws when the store has gone meanwhile

    private:
        std::shared_ptr<State> m_state;  // outlives the store while an operation waits
    };

    // co_await it at the start of an operation.
    Awaiter turn() const { return Awaiter(m_state); }

    // Operations of every demo store still waiting for their turn, on this thread. An
    // operation waiting when its store goes ends only once the event loop runs again, so a
    // test that ends with one still waiting waits for this to be 0 first.
    static int waitingNow();

private:
    std::shared_ptr<State> m_state;
};
