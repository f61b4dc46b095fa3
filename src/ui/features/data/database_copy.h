#pragma once
// A copy of the church file to hand to the web app or the core: the file byte for byte
// (accounts included, as they read it), made while no other job can touch it.
#include "core/utils/clock.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <memory>

class Desktop;
class LocalDatabase;

namespace DatabaseCopyText {
inline const QString mimeType = QStringLiteral("application/vnd.sqlite3");
inline const QString shareText =
    QStringLiteral("Solvendara app database. Upload it in the web app (Settings → Sync & recon) or the core (Recon app data).");
inline const QString subject = QStringLiteral("Solvendara church data");
}  // namespace DatabaseCopyText

// "tavrilon_<tenant>_<yyyy-MM-dd>-<HHmm>.db" of the local time `at`.
QString databaseCopyName(const QString& tenant, const QDateTime& at);

// Stores "exported_at" (now), then on the file's worker checkpoints and copies the file into
// the private temporary directory, replacing an earlier copy of the same name. Answers the
// copy's path. Throws ApiException; a copy that fails leaves no partial file behind.
QCoro::Task<QString> writeDatabaseCopy(std::shared_ptr<LocalDatabase> database, std::shared_ptr<Clock> clock);

// writeDatabaseCopy, then the share sheet for the copy. What the data screen's "Export
// database" runs; its failures are the card's "Export failed: <error>".
QCoro::Task<void> exportDatabaseCopy(std::shared_ptr<LocalDatabase> database, std::shared_ptr<Clock> clock, std::shared_ptr<Desktop> desktop);
