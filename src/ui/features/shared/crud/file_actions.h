#pragma once
// Handing a file's bytes to the desktop: save a copy where the user chooses, share it, or
// open it in another program. Failures of the file system reach the caller as ApiException
// ("The file could not be saved: <reason>"), which it shows in an error toast.
#include "ui/features/shared/crud/desktop.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QSaveFile;

// A name that stays inside its folder: cut at its first NUL, each \ / : * ? " < > | becomes
// "_", and a name then empty, "." or ".." becomes "file".
QString safeFileName(const QString& name);

// The folder of the files handed to other programs: private to this process (0700), made on
// first use and removed when the process ends.
QString privateTempDirectory();
// Writes the bytes to safeFileName(name) in that folder (0600), replacing a file of the same
// name, and answers its path. Used by shareFile and openFile.
QString tempFile(const QString& name, const QByteArray& bytes);

// Writes the bytes through `file` (a QSaveFile on the target path): the target is replaced
// only once every byte is written, so a failure leaves an existing file as it was.
void saveBytes(QSaveFile& file, const QByteArray& bytes);

// Copies a file in chunks through a QSaveFile: the target is replaced only once every byte
// is written, so a failure leaves no partial copy. Touches no shared state: any thread.
void copyFile(const QString& source, const QString& target);

// The save dialog titled "Save <name>" with the name suggested; the path the bytes were
// saved to (the user may have chosen another name), none when the user cancelled (nothing
// is written).
QCoro::Task<std::optional<QString>> saveFileAs(std::shared_ptr<Desktop> desktop, QString name, QByteArray bytes);
// The share sheet: "Save a copy" saves as saveFileAs does, "Open in another app" opens the
// file as openFile does; ends when the sheet and what was chosen in it have ended.
QCoro::Task<void> shareFile(std::shared_ptr<Desktop> desktop, QString name, QByteArray bytes, QString mimeType);
// The share sheet for a file already written (in privateTempDirectory()): "Save a copy"
// copies it where the user chooses, "Open in another app" opens it. The text and the subject
// are for share interfaces that carry a message; the desktop's sheet is titled with the
// file's name.
QCoro::Task<void> shareLocalFile(std::shared_ptr<Desktop> desktop, QString path, QString mimeType, QString text, QString subject);
// Opens the file with the system's default program; when the system cannot, offers the
// share sheet. A file that could run as a program is refused and nothing is written.
QCoro::Task<void> openFile(std::shared_ptr<Desktop> desktop, QString name, QByteArray bytes, QString mimeType);

// True for a name whose program the system would run rather than open: its last extension,
// of the name cut at its first NUL, without trailing dots and blanks and in lower case, is one
// of the executable kinds.
bool runsAsProgram(const QString& fileName);

namespace FileActionText {
// "<name> could run a program, so it is not opened here. Save a copy instead."
QString refusedProgram(const QString& fileName);
// "No program on this computer could open <name>. Save a copy instead."
QString notOpened(const QString& fileName);
// "The file could not be saved: <reason>"
QString notSaved(const QString& reason);
}  // namespace FileActionText
