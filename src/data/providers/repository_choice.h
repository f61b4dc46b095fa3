#pragma once
// Which repository serves the sign-in state: the run's demo store, the signed-in church's
// file, or the church server.
#include "core/auth/core_connection.h"
#include "core/utils/clock.h"
#include "data/repositories/church_repository.h"
#include "data/repositories/local/local_church_repository.h"
#include "data/auth/auth_state.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace DocumentText {
inline const QString notDownloadedYet =
    QStringLiteral("This file has not been downloaded yet. It comes down with the next sync - if syncing is paused, resume it in Settings.");
}  // namespace DocumentText

struct RepositorySources {
    // The one demo store of the run.
    std::function<std::shared_ptr<ChurchRepository>()> demo;
    QString serverUrl;
    // The server mode's 401 hook.
    std::function<void()> onUnauthorized;
    // The open church's saved connection, read at each download.
    std::function<std::optional<CoreConnection>()> savedConnection;
    std::shared_ptr<Clock> clock;  // no default: every maker passes the clock it runs on
};

// Demo sign-in: the demo store. A local database: a new local repository over it for the
// session's user, with the document download hook. Otherwise (the server mode, or nobody
// signed in): a new server repository on the address, with the session's token when signed
// in (none otherwise) and the 401 hook.
std::shared_ptr<ChurchRepository> repositoryFor(const AuthState& state, const RepositorySources& sources);

// The local repository's way to a document's file: with a valid saved connection (read at
// the call) the church server's copy; otherwise 404 with DocumentText::notDownloadedYet,
// without a request.
LocalChurchRepository::DocumentDownload documentDownloadHook(std::function<std::optional<CoreConnection>()> savedConnection,
                                                             std::shared_ptr<Clock> clock);
