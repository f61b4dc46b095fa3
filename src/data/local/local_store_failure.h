#pragma once
// How a church file's storage failures reach the user: plain texts, with SQLite's own text
// in the failure's details.
#include "core/network/api_exception.h"

#include <QString>

#include <exception>

namespace LocalStoreText {
inline const QString notSaved = QStringLiteral("The church data on this phone could not be saved. Please try again.");
inline const QString notRead = QStringLiteral("The church data on this phone could not be read. Please try again.");
inline const QString inUse = QStringLiteral("The church data on this phone is in use by another program. Close it and try again.");
inline const QString notOpened = QStringLiteral("The church data on this phone could not be opened. Please try again.");
inline const QString noFolder = QStringLiteral("The folder for the church data could not be created.");
inline const QString newerVersion =
    QStringLiteral("This church data was saved by a newer version of Solvendara. Update Solvendara to open it.");
inline const QString unknownFormat = QStringLiteral("This church data file has an unknown format and cannot be opened.");
inline const QString damaged = QStringLiteral("The church file is damaged.");
// The code of an opening that SQLite found damaged (not a database, or corrupt); its details
// carry SQLite's text and the file's path ({"sqlite": text, "path": path}).
inline const QString damagedCode = QStringLiteral("church_file_damaged");
}  // namespace LocalStoreText

// The failure is an opening of a church file that SQLite found damaged.
bool isDamagedChurchFile(const ApiException& failure);

// A storage failure in the form every operation reports: the plain message, with
// SQLite's own text in the details ({"sqlite": text}), never in the message.
ApiException databaseFailure(const QString& message, const std::exception& error);
