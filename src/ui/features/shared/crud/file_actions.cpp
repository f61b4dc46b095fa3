/*
 * Takes bytes or an existing file out of the application, either to a path the user picks or to
 * another program. Saving goes through QSaveFile, while opening bytes first writes them with
 * tempFile into one folder shared by the whole process. Names pass runsAsProgram before a file is
 * opened. Failures are thrown as ApiException, whereas a cancelled dialog simply ends the task.
 */
#include "ui/features/shared/crud/file_actions.h"

#include "core/network/api_exception.h"
#include "data/models/community.h"
#include "core/utils/own_temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <array>
#include <memory>

namespace {

// Removed with the process: the static goes at exit and takes the folder with it; one a
// crash leaves is removed at the next start.
std::unique_ptr<OwnTempDir>& tempDir()
{
    // Handed out by reference, so privateTempDirectory can replace or drop the folder in place.
    static std::unique_ptr<OwnTempDir> dir;
    return dir;
}

QString openedPath(const QString& name, const QByteArray& bytes, std::shared_ptr<Desktop> desktop)
{
    // The written copy stays in the folder whether or not the system takes it; a program that did
    // may still be reading it. An empty answer means it was not taken, while a failed write
    // throws.
    const QString path = tempFile(name, bytes);
    return desktop->openUrl(QUrl::fromLocalFile(path)) ? path : QString();
}

}  // namespace

QString safeFileName(const QString& name)
{
    QString safe = fileNameBeforeNul(name);
    for (QChar& c : safe) {
        switch (c.unicode()) {
        case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            c = QLatin1Char('_');
            break;
        default:
            break;
        }
    }
    // Tested after the cut and the replacements, so a name that starts with a NUL also becomes
    // "file". By now "../x" is ".._x", a plain name.
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        return QStringLiteral("file");
    return safe;
}

QString privateTempDirectory()
{
    std::unique_ptr<OwnTempDir>& dir = tempDir();
    // A cleaner of the shared temporary folder may have taken it meanwhile.
    if (!dir || !dir->isValid() || !QDir(dir->path()).exists()) {
        dir = std::make_unique<OwnTempDir>(QStringLiteral("files"));
        if (!dir->isValid()) {
            // The text is copied before the reset destroys its source. The reset leaves no folder
            // behind the pointer, so the next call tries afresh.
            const QString reason = dir->errorString();
            dir.reset();
            throw ApiException(FileActionText::notSaved(reason));
        }
    }
    return dir->path();
}

QString tempFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(privateTempDirectory()).filePath(safeFileName(name));
    // The old file has to go first, because the NewOnly open below fails on a path that exists.
    if (QFile::exists(path) && !QFile::remove(path))
        throw ApiException(FileActionText::notSaved(QFile(path).errorString()));
    QFile file(path);
    // NewOnly refuses a file that appeared at this path since the removal, rather than writing
    // into it. The permissions apply from creation, so there is no moment when other users could
    // read the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw ApiException(FileActionText::notSaved(file.errorString()));
    // Writes are buffered, so a full disk may show only at the flush; without it the path of a
    // truncated file could be answered.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Read before the close, which can clear the error text.
        const QString reason = file.errorString();
        file.close();
        QFile::remove(path);
        throw ApiException(FileActionText::notSaved(reason));
    }
    file.close();
    return path;
}

void saveBytes(QSaveFile& file, const QByteArray& bytes)
{
    if (!file.open(QIODevice::WriteOnly))
        throw ApiException(FileActionText::notSaved(file.errorString()));
    // A short write counts as a failure too, and cancelling drops the partial data so that it
    // can't be committed.
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw ApiException(FileActionText::notSaved(reason));
    }
    // The commit puts the new content in the target's place, and it can still fail after every
    // write has succeeded.
    if (!file.commit())
        throw ApiException(FileActionText::notSaved(file.errorString()));
}

void copyFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw ApiException(FileActionText::notSaved(in.errorString()));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw ApiException(FileActionText::notSaved(out.errorString()));
    QByteArray chunk;
    // Reads up to 1 MiB at a time, so memory use doesn't grow with the file. A file of 2.5 MiB
    // takes three reads with data and a fourth, empty one that ends the loop.
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            const QString reason = out.errorString();
            out.cancelWriting();
            throw ApiException(FileActionText::notSaved(reason));
        }
    }
    // An empty read means the end or an error, and only this test tells them apart. Without it a
    // failed read would commit a shortened copy.
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        throw ApiException(FileActionText::notSaved(in.errorString()));
    }
    if (!out.commit())
        throw ApiException(FileActionText::notSaved(out.errorString()));
}

// The arguments are taken by value, so the coroutine's frame owns them while the dialog is open.
QCoro::Task<std::optional<QString>> saveFileAs(std::shared_ptr<Desktop> desktop, QString name, QByteArray bytes)
{
    // The title shows the name as given; only the suggested file name is made fit for the disk.
    const std::optional<QString> path = co_await desktop->chooseSavePath(QStringLiteral("Save ") + name, safeFileName(name));
    if (!path || path->isEmpty())
        co_return std::nullopt;
    QSaveFile file(*path);
    saveBytes(file, bytes);
    co_return QString(*path);
}

QCoro::Task<void> shareFile(std::shared_ptr<Desktop> desktop, QString name, QByteArray bytes, QString mimeType)
{
    Q_UNUSED(mimeType)  // desktops have no share interface that would take it
    const ShareChoice choice = co_await desktop->shareSheet(name);
    switch (choice) {
    case ShareChoice::saveCopy:
        // The answer is dropped on purpose: cancelling the save dialog is no error.
        co_await saveFileAs(desktop, name, bytes);
        break;
    case ShareChoice::openElsewhere:
        // openFile isn't called here, because it falls back to this sheet when the system can't
        // open the file and would show it again. This branch ends in an exception instead.
        if (runsAsProgram(name))
            throw ApiException(FileActionText::refusedProgram(name));
        if (openedPath(name, bytes, desktop).isEmpty())
            throw ApiException(FileActionText::notOpened(name));
        break;
    case ShareChoice::cancelled:
        break;
    }
}

QCoro::Task<void> shareLocalFile(std::shared_ptr<Desktop> desktop, QString path, QString mimeType, QString text, QString subject)
{
    Q_UNUSED(mimeType)
    Q_UNUSED(text)
    Q_UNUSED(subject)
    const QString name = QFileInfo(path).fileName();
    const ShareChoice choice = co_await desktop->shareSheet(name);
    switch (choice) {
    case ShareChoice::saveCopy: {
        // The name is the last part of an existing path, so it is suggested unchanged.
        const std::optional<QString> target = co_await desktop->chooseSavePath(QStringLiteral("Save ") + name, name);
        if (target && !target->isEmpty())
            copyFile(path, *target);
        break;
    }
    case ShareChoice::openElsewhere:
        if (runsAsProgram(name))
            throw ApiException(FileActionText::refusedProgram(name));
        // The file is already on disk, so it is opened where it lies and no second copy is
        // written.
        if (!desktop->openUrl(QUrl::fromLocalFile(path)))
            throw ApiException(FileActionText::notOpened(name));
        break;
    case ShareChoice::cancelled:
        break;
    }
}

QCoro::Task<void> openFile(std::shared_ptr<Desktop> desktop, QString name, QByteArray bytes, QString mimeType)
{
    // Comes before openedPath, which writes the file before asking the system to open it.
    if (runsAsProgram(name))
        throw ApiException(FileActionText::refusedProgram(name));
    if (!openedPath(name, bytes, desktop).isEmpty())
        co_return;
    // Reached only when the system didn't take the file; choosing to open it from the sheet writes
    // it again over the first copy.
    co_await shareFile(desktop, name, bytes, mimeType);
}

bool runsAsProgram(const QString& fileName)
{
    // Compared with a lowered extension, so a new entry must be in lower case and without its dot,
    // and the array size must grow with it.
    static const std::array<QLatin1String, 24> kinds = {
        QLatin1String("exe"), QLatin1String("com"), QLatin1String("scr"), QLatin1String("pif"), QLatin1String("bat"),
        QLatin1String("cmd"), QLatin1String("msi"), QLatin1String("msp"), QLatin1String("cpl"), QLatin1String("hta"),
        QLatin1String("js"), QLatin1String("jse"), QLatin1String("vbs"), QLatin1String("vbe"), QLatin1String("wsf"),
        QLatin1String("wsh"), QLatin1String("ps1"), QLatin1String("reg"), QLatin1String("lnk"), QLatin1String("url"),
        QLatin1String("jar"), QLatin1String("desktop"), QLatin1String("sh"), QLatin1String("appimage")};
    // The name the file is written under ends at a NUL: "evil.sh\0.pdf" is written as "evil.sh".
    QString name = fileNameBeforeNul(fileName);
    // Windows drops trailing dots and blanks, so "run.bat. " runs as "run.bat".
    while (!name.isEmpty() && (name.endsWith(QLatin1Char('.')) || name.back().isSpace()))
        name.chop(1);
    // Only the last extension counts: "report.pdf.EXE" gives "exe" and is refused, "setup.exe.pdf"
    // gives "pdf" and passes. A name without a dot has no extension to match.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString extension = name.mid(dot + 1).toLower();
    for (const QLatin1String kind : kinds) {
        if (extension == kind)
            return true;
    }
    return false;
}

namespace FileActionText {
QString refusedProgram(const QString& fileName)
{
    return fileName + QStringLiteral(" could run a program, so it is not opened here. Save a copy instead.");
}

QString notOpened(const QString& fileName)
{
    return QStringLiteral("No program on this computer could open ") + fileName + QStringLiteral(". Save a copy instead.");
}

QString notSaved(const QString& reason)
{
    return QStringLiteral("The file could not be saved: ") + reason;
}
}  // namespace FileActionText
