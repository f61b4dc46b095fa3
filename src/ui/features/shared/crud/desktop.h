#pragma once
// What the application hands to the desktop: links and files opened by other programs, the
// save-file dialog and the share sheet. One interface, so tests record instead of starting
// programs; SystemDesktop is the real one.
#include <QCoro/QCoroTask>

#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class Dialogs;

enum class ShareChoice { cancelled, saveCopy, openElsewhere };

class Desktop {
public:
    virtual ~Desktop() = default;

    // A link (telephone, e-mail, chat, web) or a file URL to the system's default program;
    // false when the system did not take it.
    virtual bool openUrl(const QUrl& url) = 0;
    // The save-file dialog: the chosen path, none when cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString suggestedName) = 0;
    // The share sheet titled with the file's name; ends when it closes.
    virtual QCoro::Task<ShareChoice> shareSheet(QString title) = 0;
};

// QDesktopServices for links and files; the dialog and the sheet through the window's
// DialogHost.
class SystemDesktop final : public Desktop {
public:
    explicit SystemDesktop(Dialogs* dialogs);

    bool openUrl(const QUrl& url) override;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString suggestedName) override;
    QCoro::Task<ShareChoice> shareSheet(QString title) override;

private:
    QPointer<Dialogs> m_dialogs;
};
