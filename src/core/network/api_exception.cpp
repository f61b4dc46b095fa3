#include "core/network/api_exception.h"

ApiException::ApiException(QString message, Options options)
    : m_message(std::move(message)), m_options(std::move(options)), m_what(m_message.toUtf8())
{
}

ApiException::ApiException(QString message, int statusCode) : ApiException(std::move(message), Options{.statusCode = statusCode}) {}

QString ErrorText::serverProblem(int status)
{
    return QStringLiteral("The server ran into a problem (%1). Please try again shortly.").arg(status);
}

QString ErrorText::answerTooLarge(const QString& server, qint64 limit)
{
    return QStringLiteral("The server %1 sent an answer larger than %2, more than Solvendara accepts. Nothing of it was kept.")
        .arg(server.isEmpty() ? QStringLiteral("(unknown)") : server, QString::number(double(limit) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB"));
}

std::optional<QString> serverMessage(const Json& body)
{
    if (body.is_object()) {
        for (const char* key : {"message", "Message", "error", "Error", "title"}) {
            auto it = body.find(key);
            if (it != body.end() && it->is_string()) {
                const QString t = QString::fromStdString(it->get<std::string>()).trimmed();
                if (!t.isEmpty())
                    return t;
            }
        }
        return std::nullopt;
    }
    if (body.is_string()) {
        const QString raw = QString::fromStdString(body.get<std::string>());
        const QString t = raw.trimmed();
        if (!t.isEmpty() && raw.size() < 300 && !raw.contains(QLatin1String("<html")))
            return t;
    }
    return std::nullopt;
}

ApiException ApiException::fromDio(const HttpFailure& failure)
{
    using Kind = HttpFailure::Kind;
    switch (failure.kind) {
    case Kind::ConnectionTimeout:
    case Kind::SendTimeout:
    case Kind::ReceiveTimeout:
        return ApiException(ErrorText::timeout, {.offline = true});
    case Kind::Cancelled:
        return ApiException(ErrorText::cancelled);
    case Kind::ConnectionError:
        return ApiException(ErrorText::unreachable, {.offline = true});
    case Kind::TooLarge:
        return ApiException(ErrorText::answerTooLarge(failure.server, failure.limit));
    default:
        break;
    }

    const std::optional<int> status = failure.statusCode;
    const Json& body = failure.body;
    const std::optional<QString> message = serverMessage(body);

    std::optional<Json> details;
    if (body.is_object()) {
        auto it = body.find("data");
        if (it != body.end() && it->is_object())
            details = *it;
    }
    std::optional<QString> code;
    if (details) {
        auto it = details->find("code");
        if (it != details->end() && !it->is_null())
            code = json::textForm(*it);
    }

    if (message && code)
        return ApiException(*message, {.statusCode = status, .unauthorized = status == 401, .code = code, .details = details});

    const auto pick = [&](const QString& fallback) { return message.value_or(fallback); };
    if (!status)
        return ApiException(pick(ErrorText::generic));
    switch (*status) {
    case 400:
        return ApiException(pick(ErrorText::checkDetails), 400);
    case 401:
        return ApiException(pick(ErrorText::sessionExpired), {.statusCode = 401, .unauthorized = true});
    case 403:
        return ApiException(ErrorText::noPermission, 403);
    case 404:
        return ApiException(pick(ErrorText::notFound), 404);
    case 422:
        return ApiException(pick(ErrorText::checkDetails), {.statusCode = 422, .details = details});
    case 429:
        return ApiException(ErrorText::tooManyAttempts, 429);
    default:
        if (*status >= 500)
            return ApiException(ErrorText::serverProblem(*status), *status);
        return ApiException(pick(ErrorText::generic), *status);
    }
}

QString describeError(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const ApiException*>(&error))
        return api->message();
    if (const auto* http = dynamic_cast<const HttpFailure*>(&error))
        return ApiException::fromDio(*http).message();
    return ErrorText::generic;
}

QString describeError(std::exception_ptr error)
{
    if (!error)
        return ErrorText::generic;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return describeError(e);
    } catch (...) {
        return ErrorText::generic;
    }
}
