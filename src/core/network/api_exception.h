#pragma once
#include "core/utils/json.h"

#include <QString>

#include <exception>
#include <optional>

// A failure of the HTTP client, described without Qt's types so the error texts can be
// built and tested apart from the network code.
struct HttpFailure : std::exception {
    // TooLarge: the answer went past the most its request accepts and was stopped.
    enum class Kind { ConnectionTimeout, SendTimeout, ReceiveTimeout, BadCertificate, BadResponse, Cancelled, ConnectionError, Unknown, TooLarge };

    Kind kind = Kind::Unknown;
    std::optional<int> statusCode;  // set when the server answered
    Json body;                      // decoded body: an object, a text, or null for none
    // TooLarge only: the server's host (and port) and the limit the answer passed, in bytes.
    QString server;
    qint64 limit = 0;

    HttpFailure() = default;
    HttpFailure(Kind k, std::optional<int> status = std::nullopt, Json b = nullptr)
        : kind(k), statusCode(status), body(std::move(b)) {}
    const char* what() const noexcept override { return "HTTP request failed"; }
};

// The one error type: every store, service and controller reports a failure the user is
// to see by throwing it.
// The optional fields of ApiException, given by name: {.statusCode = 400, .offline = true}.
struct ApiExceptionOptions {
    std::optional<int> statusCode;
    bool unauthorized = false;
    bool offline = false;
    std::optional<QString> code;
    std::optional<Json> details;
};

class ApiException : public std::exception {
public:
    using Options = ApiExceptionOptions;

    explicit ApiException(QString message, Options options = {});
    ApiException(QString message, int statusCode);

    static ApiException fromDio(const HttpFailure& failure);

    const QString& message() const { return m_message; }
    std::optional<int> statusCode() const { return m_options.statusCode; }
    bool unauthorized() const { return m_options.unauthorized; }
    bool offline() const { return m_options.offline; }
    const std::optional<QString>& code() const { return m_options.code; }
    const std::optional<Json>& details() const { return m_options.details; }

    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    Options m_options;
    QByteArray m_what;
};

namespace ErrorText {
inline const QString timeout = QStringLiteral("The server took too long to respond. Please try again.");
inline const QString cancelled = QStringLiteral("Request cancelled.");
inline const QString unreachable = QStringLiteral("Can't reach the Solvendara server. Check your internet connection.");
inline const QString checkDetails = QStringLiteral("Please check the details and try again.");
inline const QString sessionExpired = QStringLiteral("Your session has expired. Please sign in again.");
inline const QString noPermission = QStringLiteral("You don't have permission to do that. Ask your church administrator.");
inline const QString notFound = QStringLiteral("Not found.");
inline const QString tooManyAttempts = QStringLiteral("Too many attempts. Please wait a minute and try again.");
inline const QString generic = QStringLiteral("Something went wrong. Please try again.");
QString serverProblem(int status);
// An answer stopped at its limit; `limit` in bytes.
QString answerTooLarge(const QString& server, qint64 limit);
}  // namespace ErrorText

// The server's own message in an error body, or none.
std::optional<QString> serverMessage(const Json& body);

// The text to show for any caught failure.
QString describeError(const std::exception& error);
QString describeError(std::exception_ptr error);
