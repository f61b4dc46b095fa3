#include "core/error_reporter/error_reporter.h"

#include "core/network/api_exception.h"
#include "core/network/http_client.h"

#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QSysInfo>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#if defined(__GNUC__) || defined(__clang__)
#include <cxxabi.h>
#define SOLVENDARA_HAS_CXXABI 1
#endif

namespace {

std::atomic<ErrorReporter*> g_installed{nullptr};

QString typeName(const std::type_info& type)
{
#ifdef SOLVENDARA_HAS_CXXABI
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && demangled)
        return QString::fromUtf8(demangled.get());
    return QString::fromUtf8(type.name());
#else
    // MSVC names types readably already: "class ApiException".
    QString name = QString::fromUtf8(type.name());
    for (const char* prefix : {"class ", "struct "}) {
        if (name.startsWith(QLatin1String(prefix)))
            name.remove(0, qsizetype(qstrlen(prefix)));
    }
    return name;
#endif
}

QString platformName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QSysInfo::kernelType();
#endif
}

Json text(const std::optional<QString>& value) { return value ? Json(value->toStdString()) : Json(nullptr); }

}  // namespace

ErrorReporter::ErrorReporter(QObject* parent) : QObject(parent) {}

ErrorReporter::~ErrorReporter()
{
    ErrorReporter* self = this;
    g_installed.compare_exchange_strong(self, nullptr);
}

void ErrorReporter::install() { g_installed.store(this); }

ErrorReporter* ErrorReporter::installed() { return g_installed.load(); }

void ErrorReporter::setServerUrl(std::optional<QString> serverUrl)
{
    m_serverUrl = serverUrl && !serverUrl->isEmpty() ? std::move(serverUrl) : std::nullopt;
}

void ErrorReporter::setToken(std::optional<QString> token) { m_token = token && !token->isEmpty() ? std::move(token) : std::nullopt; }

QString ErrorReporter::describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return typeName(typeid(e)) + QStringLiteral(": ") + e.message();
    } catch (const std::exception& e) {
        return typeName(typeid(e)) + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
#ifdef SOLVENDARA_HAS_CXXABI
        if (const std::type_info* type = abi::__cxa_current_exception_type())
            return typeName(*type) + QStringLiteral(": unknown error");
#endif
        return QStringLiteral("unknown: unknown error");
    }
}

QString ErrorReporter::cut(const QString& text, qsizetype n)
{
    if (text.size() <= n)
        return text;
    qsizetype k = n;
    if (k > 0 && text.at(k - 1).isHighSurrogate() && text.at(k).isLowSurrogate())
        --k;
    return text.left(k);
}

Json ErrorReporter::body(const QString& text, const std::optional<QString>& stack, const QString& severity,
                         const std::optional<QString>& where)
{
    std::optional<QString> description;
    if (stack)
        description = stack->split(QLatin1Char('\n')).mid(0, kStackLines).join(QLatin1Char('\n'));
    Json context = Json::object();
    context["platform"] = platformName().toStdString();
    context["osVersion"] = QSysInfo::prettyProductName().toStdString();
    context["library"] = ::text(where);
    Json out = Json::object();
    out["severity"] = severity.toStdString();
    out["type"] = "client";
    out["source"] = "mobile";
    out["action"] = cut(text, kActionLength).toStdString();
    out["description"] = ::text(description);
    out["context"] = std::move(context);
    return out;
}

QCoro::Task<void> ErrorReporter::report(std::exception_ptr error, std::optional<QString> stack, QString severity,
                                        std::optional<QString> where)
{
    return report(describe(error), std::move(stack), std::move(severity), std::move(where));
}

QCoro::Task<void> ErrorReporter::report(QString text, std::optional<QString> stack, QString severity, std::optional<QString> where)
{
    if (!m_token || !m_serverUrl)
        co_return;
    // Recorded before the first wait, so a quick repeat is never sent twice.
    const QString key = cut(text, kKeyLength);
    if (m_sent.size() >= kMaxReports || m_sent.contains(key))
        co_return;
    m_sent.insert(key);

    const QString serverUrl = *m_serverUrl;
    const QString token = *m_token;
    // The reporter may go while the request runs.
    const QPointer<ErrorReporter> self(this);
    ++m_inFlight;
    try {
        const Json payload = body(text, stack, severity, where);
        const auto client = createDio(serverUrl, token);
        co_await client->post(QStringLiteral("/v1/logs"), payload);
    } catch (...) {
        // The reporter must never fail its caller, and has nowhere else to say so.
    }
    if (self)
        --self->m_inFlight;
}

void ErrorReporter::detached(QCoro::Task<void> task)
{
    [](QCoro::Task<void> inner) -> QCoro::Task<void> {
        try {
            co_await std::move(inner);
        } catch (...) {
            uncaught(std::current_exception());
        }
    }(std::move(task));
}

void ErrorReporter::uncaught(std::exception_ptr error)
{
    const QString text = describe(error);
    qWarning("Uncaught error: %s", qPrintable(text));
    ErrorReporter* reporter = installed();
    if (!reporter)
        return;
    if (QThread::currentThread() == reporter->thread()) {
        reporter->reportUncaught(text);
        return;
    }
    QMetaObject::invokeMethod(reporter, [reporter, text] { reporter->reportUncaught(text); }, Qt::QueuedConnection);
}

void ErrorReporter::reportUncaught(const QString& text) { report(text, std::nullopt, QStringLiteral("critical")); }
