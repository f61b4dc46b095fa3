#pragma once
// The church server's calls that are not repository operations: registering a church,
// confirming an e-mail address, new codes, forgotten passwords, the Google exchange, the
// sign-in options, and the operator console of the hosted service.
#include "core/network/http_client.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// An answer that may sign the user in, made from a result object.
struct AuthAnswer {
    std::optional<QString> token;        // none when missing or empty
    std::optional<QDateTime> expiresAt;  // with its zone and seconds
    std::optional<Json> me;              // the profile, when it is an object
    std::optional<QString> email;        // the address waiting for verification ("pendingVerification" true)
    std::optional<QString> devCode;      // the code a server without a mail server hands back

    bool signedIn() const { return token && !token->isEmpty(); }

    static AuthAnswer fromResult(const Json& result);
};

// The fields of a church registration, given by name (a named local before the co_await,
// like every aggregate argument of a coroutine).
struct ChurchRegistration {
    QString churchName;
    QString name;
    QString email;
    QString password;
    std::optional<QString> phone;    // sent as null when not given
    std::optional<QString> country;  // sent as null when not given
};

// Every call fails with ApiException (a failed request through ApiException::fromDio) and is
// sent once, never retried. Each returns, or builds its value from, the result object: the
// answer's "data" object merged in, a "data" list under "items", "message" under "_message".
class AccountApi {
public:
    explicit AccountApi(std::shared_ptr<HttpClient> client);

    QCoro::Task<AuthAnswer> registerChurch(ChurchRegistration registration);
    QCoro::Task<AuthAnswer> verifyEmail(QString email, QString code);
    QCoro::Task<Json> resendCode(QString email);
    QCoro::Task<Json> forgotPassword(QString email);
    QCoro::Task<Json> resetPassword(QString email, QString code, QString password);
    QCoro::Task<AuthAnswer> google(QString idToken);
    QCoro::Task<Json> options();

    QCoro::Task<Json> platformStats();
    // The churches' objects in order; other entries are dropped.
    QCoro::Task<QList<Json>> platformChurches();
    QCoro::Task<Json> suspendChurch(qint64 id, bool suspended);
    QCoro::Task<Json> platformSettings();
    QCoro::Task<Json> savePlatformSettings(Json settings);

    const std::shared_ptr<HttpClient>& client() const { return m_client; }

private:
    // One request, turned into the result object.
    QCoro::Task<Json> send(QByteArray method, QString path, HttpBody body = {});

    std::shared_ptr<HttpClient> m_client;
};
