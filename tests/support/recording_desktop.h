#pragma once
// A Desktop that records what would go to the system instead of starting programs: the
// URLs opened, the save dialogs and share sheets asked for, each answered as set here.
// For tests of the UI layer (it needs ui/features/shared/crud).
#include "ui/features/shared/crud/desktop.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

class RecordingDesktop final : public Desktop {
public:
    // Answers.
    bool openSucceeds = true;
    std::optional<QString> savePath;  // none: the save dialog is cancelled
    ShareChoice shareChoice = ShareChoice::cancelled;

    // What was asked.
    QList<QUrl> opened;
    QStringList saveTitles;
    QStringList suggestedNames;
    QStringList shareTitles;

    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return openSucceeds;
    }

    QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString suggestedName) override
    {
        saveTitles.append(title);
        suggestedNames.append(suggestedName);
        co_return std::optional<QString>(savePath);  // a copy: returning the member would empty it
    }

    QCoro::Task<ShareChoice> shareSheet(QString title) override
    {
        shareTitles.append(title);
        co_return ShareChoice(shareChoice);
    }
};
