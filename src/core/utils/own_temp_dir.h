#pragma once
// The program's own folders in the system's temporary folder (copies of the church file to
// share, workbooks being written, PDFs being viewed). Each is named "solvendara-<use>-XXXXXX",
// readable by the user alone, and holds the lock of the process that made it, so a later
// start can tell a folder whose run ended without removing it (a crash, a kill) from one of
// a copy of the program that is still running.
#include <QDir>
#include <QLockFile>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

class OwnTempDir {
public:
    // `use` names what the folder is for; `root` is where it goes (the system's temporary
    // folder unless a test says otherwise).
    explicit OwnTempDir(const QString& use, const QString& root = QDir::tempPath());
    ~OwnTempDir();  // the lock is let go, then the folder and all in it removed
    OwnTempDir(const OwnTempDir&) = delete;
    OwnTempDir& operator=(const OwnTempDir&) = delete;

    // Made, owner only, and locked.
    bool isValid() const { return m_valid; }
    QString errorString() const { return m_error; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // The start of every such folder's name, and the lock file inside it.
    static QString namePrefix() { return QStringLiteral("solvendara-"); }
    static QString lockName() { return QStringLiteral(".owner.lock"); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QLockFile> m_lock;
    bool m_valid = false;
    QString m_error;
};

// Removes what earlier runs of the program left in `root`: each folder whose name starts
// with "solvendara-" (in any letter case) and whose lock no running process holds, and one
// without a lock (an older build's, or a run killed between making and locking it) that has
// not changed for `unlockedAge`. Anything else, a folder of a running copy above all, stays.
// Returns how many folders went; never throws.
int removeLeftTempDirs(const QString& root = QDir::tempPath(), std::chrono::seconds unlockedAge = std::chrono::hours(24));
