#pragma once
// Where the file dialogs open: in the folder of the file last chosen in a dialog of the same
// kind, else in the user's documents folder, and never in a folder that is not there (a save
// into a missing folder fails, and a fresh account often has no documents folder yet): then
// in the home folder. Two kinds: "save" (where a file goes) and "open" (a file to read). The
// folders are kept in the settings store when there is one, so the next run opens there too.
#include <QHash>
#include <QString>

#include <memory>

class SettingsStore;

class FileFolders {
public:
    explicit FileFolders(std::shared_ptr<SettingsStore> store = nullptr, QString proposed = documentsFolder());

    // An existing folder, as a local path.
    QString startFolder(const QString& kind) const;
    // `place` is the chosen file (it need not exist yet) or a folder; a folder that is not
    // there is not kept.
    void remember(const QString& kind, const QString& place);

    static QString documentsFolder();
    // The settings key of a kind's folder: "file_folder_" + kind.
    static QString key(const QString& kind);

private:
    std::shared_ptr<SettingsStore> m_store;
    QString m_proposed;
    QHash<QString, QString> m_left;
};
