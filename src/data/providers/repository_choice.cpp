/*
 * Picks the repository for a sign-in state and builds the hook through which a local repository
 * downloads document files. Demo mode and an open local database are tried first, and every other
 * state ends at the server repository. The hook looks up the saved connection on each call, so it
 * follows later changes to it.
 */
#include "data/providers/repository_choice.h"

#include "core/network/api_exception.h"
#include "core/network/http_client.h"
#include "data/repositories/api/api_church_repository.h"
#include "data/sync/document_download.h"

namespace {

QCoro::Task<QByteArray> downloadThrough(std::optional<CoreConnection> connection, std::shared_ptr<Clock> clock, QString syncId)
{
    // Thrown inside the coroutine, so the caller meets it when awaiting the task, like a failed
    // download.
    if (!connection || !connection->isValid(*clock))
        throw ApiException(DocumentText::notDownloadedYet, 404);
    // The sync session's own token, and no sign-out when it has ended: the sync pauses.
    co_return co_await downloadDocumentContent(createDio(connection->serverUrl, connection->token), std::move(syncId));
}

}  // namespace

std::shared_ptr<ChurchRepository> repositoryFor(const AuthState& state, const RepositorySources& sources)
{
    if (const auto* signedIn = std::get_if<SignedIn>(&state)) {
        if (signedIn->session.mode == SessionMode::demo)
            return sources.demo();
        // A session that is neither demo nor backed by a local database falls through to the
        // server below, with its own token.
        if (signedIn->localDatabase) {
            return std::make_shared<LocalChurchRepository>(signedIn->localDatabase, signedIn->session.userName,
                                                           documentDownloadHook(sources.savedConnection, sources.clock), sources.clock);
        }
    }
    const Session* session = sessionOf(state);
    const std::optional<QString> token = session ? std::optional<QString>(session->token) : std::nullopt;
    return std::make_shared<ApiChurchRepository>(createDio(sources.serverUrl, token, sources.onUnauthorized), sources.clock);
}

LocalChurchRepository::DocumentDownload documentDownloadHook(std::function<std::optional<CoreConnection>()> savedConnection,
                                                             std::shared_ptr<Clock> clock)
{
    // A plain lambda, not a coroutine: what it captured is copied into the parameters of
    // downloadThrough, so a download under way does not depend on the hook still existing.
    return [savedConnection = std::move(savedConnection), clock = std::move(clock)](QString syncId) {
        return downloadThrough(savedConnection ? savedConnection() : std::nullopt, clock, std::move(syncId));
    };
}
