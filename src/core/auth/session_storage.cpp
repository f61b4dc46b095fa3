/*
 * Spreads a session over several secure-store keys and rebuilds it from them. The keys carry the
 * mode: a demo flag is looked at first, then a mode of "local", and everything else is taken as a
 * server session that needs a token. Because of that precedence, write() clears the old keys
 * before storing new ones.
 */
#include "core/auth/session_storage.h"

SessionStorage::SessionStorage(std::shared_ptr<SecureStore> store) : m_store(std::move(store)) {}

QCoro::Task<void> SessionStorage::write(Session session)
{
    // A leftover demo or mode key would win over a newly written token in readKeys(), and the next
    // start would restore the wrong kind of session.
    co_await clear();
    switch (session.mode) {
    case SessionMode::demo:
        co_await m_store->write(SessionKeys::demo, QStringLiteral("true"));
        break;
    case SessionMode::local:
        co_await m_store->write(SessionKeys::mode, QStringLiteral("local"));
        co_await m_store->write(SessionKeys::user, session.userName);
        co_await m_store->write(SessionKeys::tenant, session.tenant.value_or(QString()));
        break;
    // Server sessions write no mode key; readKeys() recognises them by the absence of the demo and
    // local marks.
    case SessionMode::server:
        co_await m_store->write(SessionKeys::token, session.token);
        co_await m_store->write(SessionKeys::user, session.userName);
        if (session.expiresAt)
            co_await m_store->write(SessionKeys::expiresAt, isoDateTimeText(*session.expiresAt));
        break;
    }
}

QCoro::Task<std::optional<Session>> SessionStorage::read()
{
    bool failed = false;
    try {
        // The co_await has to stay inside the try: returning the task itself would let a store
        // failure escape this handler.
        co_return co_await readKeys();
    } catch (...) {
        failed = true;
    }
    // A damaged store: start over with a fresh sign-in (no co_await inside the handler).
    if (failed)
        co_await clear();
    co_return std::nullopt;
}

QCoro::Task<std::optional<Session>> SessionStorage::readKeys()
{
    if (co_await m_store->read(SessionKeys::demo) == QStringLiteral("true"))
        co_return Session::demo();

    const std::optional<QString> user = co_await m_store->read(SessionKeys::user);
    const std::optional<QString> mode = co_await m_store->read(SessionKeys::mode);
    if (mode == QStringLiteral("local")) {
        const std::optional<QString> tenant = co_await m_store->read(SessionKeys::tenant);
        if (!user || !tenant)
            co_return std::nullopt;
        co_return Session{.token = QString(), .userName = *user, .mode = SessionMode::local, .tenant = *tenant};
    }

    const std::optional<QString> token = co_await m_store->read(SessionKeys::token);
    // A token is the one thing a server session cannot do without; a missing user name becomes
    // empty text, and a missing or unreadable expiry becomes none.
    if (!token || token->isEmpty())
        co_return std::nullopt;
    const std::optional<QString> expires = co_await m_store->read(SessionKeys::expiresAt);
    co_return Session{.token = *token,
                      .userName = user.value_or(QString()),
                      .mode = SessionMode::server,
                      .expiresAt = expires ? parseIsoDateTime(*expires) : std::nullopt};
}

QCoro::Task<void> SessionStorage::clear()
{
    for (const QString& key : SessionKeys::all) {
        try {
            co_await m_store->remove(key);
        } catch (...) {
            // ignored: the next key is still deleted
        }
    }
}
