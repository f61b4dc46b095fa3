#pragma once
// The reactive layer under the screens' view models: plain providers that derive a value
// from the controllers and from each other, and (async_provider.h) asynchronous ones that
// read through the repository. Everything runs on the UI thread.
//
// A view model watches a provider: it keeps the Subscription as a member (dropping it stops
// the callbacks), and reads the provider's current value whenever it wants.
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <concepts>
#include <functional>
#include <optional>
#include <utility>

class ProviderNode;

// A watch on one provider: the change callback runs while it lives. Move-only; dropping it
// (or reset()) ends the watch, and a provider that goes first simply ends it too.
class Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset();
    bool isActive() const { return !m_node.isNull(); }

private:
    friend class ProviderNode;
    Subscription(ProviderNode* node, QMetaObject::Connection connection) : m_node(node), m_connection(std::move(connection)) {}

    QPointer<ProviderNode> m_node;
    QMetaObject::Connection m_connection;
};

// What every provider shares: the change signal, its dependencies and its watchers.
// Q_OBJECT classes cannot be templates, so the typed providers derive from this one.
class ProviderNode : public QObject {
    Q_OBJECT
public:
    // The provider follows `source`: each change of it reaches dependencyChanged().
    void dependsOn(ProviderNode& source);
    // The same for a controller's signal (AuthController::stateChanged, DataVersion::stateChanged).
    template <typename Sender, typename Signal>
    void dependsOn(Sender* sender, Signal signal)
    {
        connect(sender, signal, this, [this] { dependencyChanged(); });
    }

Q_SIGNALS:
    void changed();

protected:
    explicit ProviderNode(QObject* parent = nullptr) : QObject(parent) {}

    virtual void dependencyChanged() = 0;
    // A watcher is counted before its callback is connected, so starting a computation
    // never calls back into the watch being made.
    virtual void watcherAdded() {}
    virtual void watcherRemoved() {}

    Subscription subscribe(std::function<void()> onChange);

private:
    friend class Subscription;
};

// Whether a plain provider signals every recomputation or only a changed value.
enum class ProviderChanges { always, whenDifferent };

// A value derived synchronously from controllers and other providers. It is computed on its
// first read; afterwards each change of a dependency recomputes it at once and signals the
// change (with whenDifferent, only when the value differs from the last one; a type without
// == signals every time).
template <typename T>
class Provider final : public ProviderNode {
public:
    explicit Provider(std::function<T()> compute, ProviderChanges changes = ProviderChanges::always, QObject* parent = nullptr)
        : ProviderNode(parent), m_compute(std::move(compute)), m_changes(changes)
    {
    }

    const T& read()
    {
        if (!m_value)
            m_value.emplace(m_compute());
        return *m_value;
    }

    // onChange gets the new value. Read the current one with read() after watching.
    Subscription watch(std::function<void(const T&)> onChange)
    {
        read();
        return subscribe([this, onChange = std::move(onChange)] { onChange(*m_value); });
    }

    // Recomputes now (when it has been read) and signals the change.
    void invalidate() { dependencyChanged(); }
    // Recomputes now (when it has been read) without signalling: for a change nobody may
    // act on, such as the repository between two sessions, which must start no reads.
    void recomputeQuietly()
    {
        if (m_value)
            m_value.emplace(m_compute());
    }

protected:
    void dependencyChanged() override
    {
        if (!m_value)
            return;  // nobody has read it: the first read computes it afresh
        T next = m_compute();
        if constexpr (std::equality_comparable<T>) {
            if (m_changes == ProviderChanges::whenDifferent && next == *m_value)
                return;
        }
        m_value.emplace(std::move(next));
        Q_EMIT changed();
    }

private:
    std::function<T()> m_compute;
    ProviderChanges m_changes;
    std::optional<T> m_value;
};
