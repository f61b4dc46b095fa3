#pragma once
// The server's sign-in options ("allowSignup", "requireEmailVerification", "googleClientId"),
// asked for once and kept for the life of the object; a failed answer counts as none.
#include "core/utils/json.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class AccountApi;

class SignInOptions : public QObject {
    Q_OBJECT
public:
    explicit SignInOptions(std::shared_ptr<AccountApi> api, QObject* parent = nullptr);
    // Options known already (a tool or a test without a server).
    explicit SignInOptions(Json value, QObject* parent = nullptr);
    // Options from a source that asks once and keeps its answer (the composition root's).
    explicit SignInOptions(std::function<QCoro::Task<Json>()> source, QObject* parent = nullptr);

    // Starts the one request unless it ran already.
    void load();
    // The answer's map; the empty map while loading or after a failure.
    const Json& value() const { return m_value; }
    bool loaded() const { return m_loaded; }

    // Each on only when the map holds exactly true.
    static bool allowSignup(const Json& options);
    static bool requireEmailVerification(const Json& options);
    // "googleClientId" as text ("" when absent or null).
    static QString googleClientId(const Json& options);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> fetch();

    std::function<QCoro::Task<Json>()> m_source;
    Json m_value = Json::object();
    bool m_started = false;
    bool m_loaded = false;
};
