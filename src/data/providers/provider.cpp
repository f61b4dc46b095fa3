/*
 * Implements watching: a subscription pairs a signal connection with the node it counts on, and
 * ending it undoes both.
 */
#include "data/providers/provider.h"

Subscription::Subscription(Subscription&& other) noexcept
    : m_node(std::exchange(other.m_node, nullptr)), m_connection(std::exchange(other.m_connection, {}))
{
}

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        // Ends the watch held so far; otherwise its node would keep counting a watcher that is
        // gone.
        reset();
        m_node = std::exchange(other.m_node, nullptr);
        m_connection = std::exchange(other.m_connection, {});
    }
    return *this;
}

void Subscription::reset()
{
    QObject::disconnect(m_connection);
    m_connection = {};
    if (ProviderNode* node = m_node.data()) {
        // Cleared before the call, so a nested reset finds no node and the watcher is removed
        // once.
        m_node = nullptr;
        node->watcherRemoved();
    }
}

void ProviderNode::dependsOn(ProviderNode& source)
{
    connect(&source, &ProviderNode::changed, this, [this] { dependencyChanged(); });
}

Subscription ProviderNode::subscribe(std::function<void()> onChange)
{
    watcherAdded();
    QMetaObject::Connection connection = connect(this, &ProviderNode::changed, this, std::move(onChange));
    return Subscription(this, std::move(connection));
}
