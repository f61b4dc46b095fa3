/*
 * Turns account, dashboard and export operations into HTTP requests, and holds the request steps
 * that the repository's other operations go through too. A JSON call runs from an operation
 * through a verb helper, or directly, into send, which prefixes the path, awaits the client,
 * translates its failures and unwraps the body; file downloads go through bytes instead. The
 * operation then shapes the result with obj or a list reader, so an answer of the wrong kind ends
 * as an empty object or no items. The helpers hold their own shared pointer to the client, which
 * keeps it alive while a request is suspended.
 */
#include "data/repositories/api/api_church_repository.h"

#include "data/repositories/api/api_request_values.h"

// The client must not be null, as the request steps dereference it unchecked. The default argument
// covers only an omitted clock, so a null one passed explicitly is replaced here.
ApiChurchRepository::ApiChurchRepository(std::shared_ptr<HttpClient> client, std::shared_ptr<Clock> clock)
    : m_client(std::move(client)), m_clock(clock ? std::move(clock) : Clock::system())
{
}

// Shared steps

QCoro::Task<Json> ApiChurchRepository::send(std::shared_ptr<HttpClient> client, QByteArray method, QString path, HttpBody body, HttpQuery query,
                                             std::optional<qint64> answerLimit)
{
    // The request is built outside the co_await: GCC 12 destroys some temporaries of a
    // co_await expression twice.
    HttpOptions options;
    options.query = std::move(query);
    options.answerLimit = answerLimit;
    // Callers pass paths without a leading slash: "auth/me" becomes "/api/v1/auth/me". The query
    // travels in the options, not in the path.
    QCoro::Task<HttpResponse> request = client->send(std::move(method), QStringLiteral("/api/v1/") + path, std::move(body), std::move(options));
    HttpResponse response;
    try {
        response = co_await std::move(request);
    } catch (const HttpFailure& failure) {
        // Only HttpFailure is translated; any other exception leaves unchanged, including one from
        // unwrapData, which runs after the try block.
        throw ApiException::fromDio(failure);
    }
    co_return unwrapData(response.body);
}

// Not a coroutine itself: it moves its arguments into send and returns that task, so no second
// coroutine frame is needed.
QCoro::Task<Json> ApiChurchRepository::get(std::shared_ptr<HttpClient> client, QString path, HttpQuery query)
{
    return send(std::move(client), QByteArrayLiteral("GET"), std::move(path), {}, std::move(query));
}

// Takes a finished HttpBody, unlike put, because posts also carry multipart forms or no body at
// all.
QCoro::Task<Json> ApiChurchRepository::post(std::shared_ptr<HttpClient> client, QString path, HttpBody body)
{
    return send(std::move(client), QByteArrayLiteral("POST"), std::move(path), std::move(body), {});
}

QCoro::Task<Json> ApiChurchRepository::put(std::shared_ptr<HttpClient> client, QString path, Json body)
{
    return send(std::move(client), QByteArrayLiteral("PUT"), std::move(path), api_values::jsonBody(std::move(body)), {});
}

QCoro::Task<Json> ApiChurchRepository::remove(std::shared_ptr<HttpClient> client, QString path)
{
    return send(std::move(client), QByteArrayLiteral("DELETE"), std::move(path), {}, {});
}

QCoro::Task<std::optional<QByteArray>> ApiChurchRepository::bytes(std::shared_ptr<HttpClient> client, QString path, qint64 answerLimit)
{
    HttpOptions options;
    // Raw answers are returned as received and never pass through unwrapData.
    options.rawBytes = true;
    options.answerLimit = answerLimit;
    QCoro::Task<HttpResponse> request = client->get(QStringLiteral("/api/v1/") + path, std::move(options));
    HttpResponse response;
    try {
        response = co_await std::move(request);
    } catch (const HttpFailure& failure) {
        // A 404 means there is nothing to read, not a failure.
        if (failure.kind == HttpFailure::Kind::BadResponse && failure.statusCode == 404)
            co_return std::nullopt;
        throw ApiException::fromDio(failure);
    }
    if (response.bytes.isEmpty())
        co_return std::nullopt;
    co_return response.bytes;
}

Json ApiChurchRepository::obj(const Json& value)
{
    return value.is_object() ? value : Json::object();
}

// Account and lookups

QCoro::Task<Lookups> ApiChurchRepository::lookups()
{
    co_return Lookups::fromJson(obj(co_await get(m_client, QStringLiteral("settings/lookups"))));
}

QCoro::Task<Me> ApiChurchRepository::me()
{
    co_return Me::fromJson(obj(co_await get(m_client, QStringLiteral("auth/me"))));
}

QCoro::Task<QList<AppUser>> ApiChurchRepository::users()
{
    // Items that are not objects are dropped one by one: an array of two user objects and a null
    // yields two users.
    co_return list(co_await get(m_client, QStringLiteral("admin/users")), &AppUser::fromJson);
}

QCoro::Task<QList<AppRole>> ApiChurchRepository::roles()
{
    co_return list(co_await get(m_client, QStringLiteral("admin/roles")), &AppRole::fromJson);
}

QCoro::Task<void> ApiChurchRepository::saveUser(std::optional<AppUser> existing, UserSave save)
{
    // Without an existing account this posts to the collection; otherwise it puts to the path
    // ending in that account's oid. The answer is discarded, but a failure still throws.
    if (!existing)
        co_await post(m_client, QStringLiteral("admin/users"), api_values::jsonBody(save.toJson()));
    else
        co_await put(m_client, QStringLiteral("admin/users/") + pathSegment(existing->oid), save.toJson());
}

// Dashboards and exports

QCoro::Task<MainDashboard> ApiChurchRepository::mainDashboard()
{
    co_return MainDashboard::fromJson(obj(co_await get(m_client, QStringLiteral("dashboard/main"))));
}

QCoro::Task<GivingDashboard> ApiChurchRepository::givingDashboard()
{
    const Json answer = obj(co_await get(m_client, QStringLiteral("dashboard/giving")));
    co_return GivingDashboard::fromJson(answer, *m_clock);
}

QCoro::Task<MembershipDashboard> ApiChurchRepository::membershipDashboard()
{
    co_return MembershipDashboard::fromJson(obj(co_await get(m_client, QStringLiteral("dashboard/membership"))));
}

QCoro::Task<QList<ExportKind>> ApiChurchRepository::exportKinds()
{
    co_return list(co_await get(m_client, QStringLiteral("exports")), &ExportKind::fromJson);
}

QCoro::Task<ExportTable> ApiChurchRepository::exportTable(QString kind, ExportFilter filter)
{
    HttpQuery query;
    if (filter.from)
        query.append({QStringLiteral("from"), dateOnly(*filter.from)});
    if (filter.to)
        query.append({QStringLiteral("to"), dateOnly(*filter.to)});
    if (filter.status)
        query.append({QStringLiteral("status"), *filter.status});
    // A register is one answer, not a page: it may hold a large church's rows.
    constexpr qint64 exportAnswerLimit = 64LL * 1024 * 1024;
    // Calls send directly because get has no parameter for the answer limit, here 64 * 1024 * 1024
    // = 67108864 bytes.
    co_return ExportTable::fromJson(
        obj(co_await send(m_client, QByteArrayLiteral("GET"), QStringLiteral("exports/") + pathSegment(kind), {}, std::move(query), exportAnswerLimit)));
}
