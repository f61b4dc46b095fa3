#pragma once
// Sends the application's uncaught errors to the church server's client log, so the
// operators learn of failures on users' machines. Two kinds are caught: warnings of a QML
// engine joined by watchEngine() (severity "error"), and exceptions that escape an event
// handler (ReportingApplication) or a detached task (severity "critical"); those two hooks
// need Qt Qml and Qt Widgets, so they live in the UI library (ui/app/reporting_application.h). It reports only while a
// server token is set, sends each distinct error once, at most twenty in all, and never
// lets its own failure reach the user: nothing is retried, shown or logged.
//
// The composition root owns one and calls install(); the root view sets the server address
// and the session token on every change of the sign-in state. Tests make their own.
#include "core/utils/json.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <concepts>
#include <exception>
#include <optional>
#include <utility>

class ErrorReporter : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxReports = 20;
    static constexpr qsizetype kKeyLength = 200;
    static constexpr qsizetype kActionLength = 255;
    static constexpr qsizetype kStackLines = 40;

    explicit ErrorReporter(QObject* parent = nullptr);
    ~ErrorReporter() override;  // uninstalls itself

    // Makes this the reporter of uncaught errors in the process (replacing any other).
    void install();
    // The installed reporter, or null.
    static ErrorReporter* installed();

    // The church server's base address; none (or empty) reports nothing.
    void setServerUrl(std::optional<QString> serverUrl);
    // The bearer token of a server session; an empty token is stored as none.
    void setToken(std::optional<QString> token);
    const std::optional<QString>& serverUrl() const { return m_serverUrl; }
    const std::optional<QString>& token() const { return m_token; }
    // The keys of the errors reported so far.
    const QSet<QString>& sent() const { return m_sent; }
    // Reports whose request has not ended yet.
    int reportsInFlight() const { return m_inFlight; }

    // Sends one report. error is an exception, or a text already of the form
    // "Type: message". Never throws.
    QCoro::Task<void> report(std::exception_ptr error, std::optional<QString> stack = std::nullopt,
                             QString severity = QStringLiteral("error"), std::optional<QString> where = std::nullopt);
    QCoro::Task<void> report(QString text, std::optional<QString> stack = std::nullopt,
                             QString severity = QStringLiteral("error"), std::optional<QString> where = std::nullopt);

    // Runs a task without awaiting it; whatever escapes it counts as uncaught.
    static void detached(QCoro::Task<void> task);
    // The way to start a task nobody awaits: calls `work()` at once and keeps `work` until
    // its task ends, so what it captures by value lives as long as the task; a failure of
    // the task counts as uncaught and reaches the reporter.
    template <typename Work>
        requires std::invocable<Work&>
    static void detached(Work work);
    // An error nobody caught: printed with qWarning and reported as "critical" by the
    // installed reporter. Safe from any thread.
    static void uncaught(std::exception_ptr error);

    // "ApiException: <message>": the demangled type of the error and its own text.
    static QString describe(std::exception_ptr error);
    // The first n UTF-16 units of a text, one fewer where the cut would split a surrogate pair.
    static QString cut(const QString& text, qsizetype n);
    // The report's JSON body, keys in order.
    static Json body(const QString& text, const std::optional<QString>& stack, const QString& severity,
                     const std::optional<QString>& where);

private:
    void reportUncaught(const QString& text);

    std::optional<QString> m_serverUrl;
    std::optional<QString> m_token;
    QSet<QString> m_sent;
    int m_inFlight = 0;
};

template <typename Work>
    requires std::invocable<Work&>
void ErrorReporter::detached(Work work)
{
    // The closure is a parameter of the coroutine, so its frame holds it to the end.
    detached([](Work kept) -> QCoro::Task<void> { co_await kept(); }(std::move(work)));
}
