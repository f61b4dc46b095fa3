/*
 * Carries out desktop requests through Qt and the window's dialogs. The dialogs are held weakly,
 * so once they are gone a request ends as a cancelled one would.
 */
#include "ui/features/shared/crud/desktop.h"

#include "ui/widgets/dialogs.h"

#include <QDesktopServices>

SystemDesktop::SystemDesktop(Dialogs* dialogs) : m_dialogs(dialogs) {}

bool SystemDesktop::openUrl(const QUrl& url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}

QCoro::Task<std::optional<QString>> SystemDesktop::chooseSavePath(QString title, QString suggestedName)
{
    if (!m_dialogs)
        co_return std::nullopt;
    co_return co_await m_dialogs->chooseSaveFile(std::move(title), std::move(suggestedName));
}

QCoro::Task<ShareChoice> SystemDesktop::shareSheet(QString title)
{
    if (!m_dialogs)
        co_return ShareChoice::cancelled;
    // The sheet answers with a word; one other than "save" or "open" counts as cancelled.
    const QString choice = co_await m_dialogs->shareSheet(std::move(title));
    if (choice == QLatin1String("save"))
        co_return ShareChoice::saveCopy;
    if (choice == QLatin1String("open"))
        co_return ShareChoice::openElsewhere;
    co_return ShareChoice::cancelled;
}
