#pragma once
// The data screen's "Export database": a copy of the church file in the private folder of
// handed-over files, then the share sheet for it.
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

// writeDatabaseCopy into privateTempDirectory(), then the share sheet for the copy. Its
// failures are the card's "Export failed: <error>".
QCoro::Task<void> exportDatabaseCopy(std::shared_ptr<LocalDatabase> database, std::shared_ptr<Clock> clock, std::shared_ptr<Desktop> desktop);
