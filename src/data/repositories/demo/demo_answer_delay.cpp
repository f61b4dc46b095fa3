/*
 * Holds coroutines back for a fixed time and resumes them first in, first out, with one
 * single-shot timer for the whole queue. await_suspend() puts the handle into the shared State,
 * fire() resumes the front one when it is due, and await_resume() throws if the owner has been
 * destroyed meanwhile. Each Awaiter shares ownership of the State, so queue and timer outlive the
 * DemoAnswerDelay while an operation waits.
 */
#include "data/repositories/demo/demo_answer_delay.h"

#include "core/network/api_exception.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>

namespace {
thread_local int demoOperationsWaiting = 0;
}  // namespace

struct DemoAnswerDelay::State : std::enable_shared_from_this<State> {
    struct Waiting {
        qint64 dueMs;
        std::coroutine_handle<> handle;
    };

    qint64 waitMs = 0;
    bool alive = true;
    QElapsedTimer clock;
    std::deque<Waiting> queue;
    std::unique_ptr<QTimer> timer;

    void enqueue(std::coroutine_handle<> handle)
    {
        // The wait is the same for each entry, so due times never fall along the queue and the
        // front one is the earliest.
        queue.push_back({clock.elapsed() + waitMs, handle});
        ++demoOperationsWaiting;
        // With more entries the timer is already set for the front one, or fire() sets it after
        // its resume.
        if (queue.size() == 1)
            arm();
    }

    void arm()
    {
        if (queue.empty())
            return;
        if (!timer) {
            timer = std::make_unique<QTimer>();
            timer->setSingleShot(true);
            timer->setTimerType(Qt::PreciseTimer);
            std::weak_ptr<State> weak = weak_from_this();
            QObject::connect(timer.get(), &QTimer::timeout, [weak] {
                // Held for the whole call: the operation resumed below may drop the store.
                if (std::shared_ptr<State> self = weak.lock()) {
                    self->fire();
                    // The store is gone: the timer is inside its own signal, so let the loop delete it.
                    if (self.use_count() == 1 && self->timer)
                        self->timer.release()->deleteLater();
                }
            });
        }
        timer->start(int(qMax<qint64>(0, queue.front().dueMs - clock.elapsed())));
    }

    void fire()
    {
        if (!alive) {
            cancelAll();
            return;
        }
        if (queue.empty())
            return;
        if (queue.front().dueMs > clock.elapsed()) {
            arm();  // woke early
            return;
        }
        // The entry leaves the queue and the count before the resume, because the resumed
        // coroutine may enqueue again or destroy the store.
        const std::coroutine_handle<> handle = queue.front().handle;
        queue.pop_front();
        --demoOperationsWaiting;
        handle.resume();
        if (alive)
            arm();
    }

    // Each one resumes only to throw from await_resume.
    void cancelAll()
    {
        // Swapped out first, so the loop runs over a list that a resumed coroutine cannot change.
        std::deque<Waiting> waiting;
        waiting.swap(queue);
        demoOperationsWaiting -= int(waiting.size());
        for (const Waiting& w : waiting)
            w.handle.resume();
    }
};

DemoAnswerDelay::DemoAnswerDelay(std::chrono::milliseconds wait) : m_state(std::make_shared<State>())
{
    m_state->waitMs = qMax<qint64>(0, wait.count());
    m_state->clock.start();
}

int DemoAnswerDelay::waitingNow()
{
    return demoOperationsWaiting;
}

DemoAnswerDelay::~DemoAnswerDelay()
{
    m_state->alive = false;
    // Not from here: whoever awaits an operation would go on inside the store's destructor.
    if (!m_state->queue.empty())
        m_state->timer->start(0);
}

void DemoAnswerDelay::Awaiter::await_suspend(std::coroutine_handle<> handle)
{
    m_state->enqueue(handle);
}

void DemoAnswerDelay::Awaiter::await_resume() const
{
    if (!m_state->alive)
        throw ApiException(ErrorText::cancelled);
}
