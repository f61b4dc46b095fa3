#pragma once
// The window's modal questions, asked from C++ and answered by the DialogHost of the root
// window: the delete confirmation, the save-file dialog and the share sheet. Each ask is a
// task that ends when the user answers or dismisses; asks wait in turn, one shown at a time.
// It also knows where the file dialogs open (FileFolders), the save dialog of the host and
// every AppFileDialog alike.
// The composition root owns the run's Dialogs and provides it to the engine; an engine
// given none (a QML test) makes its own.
#include "ui/widgets/file_folders.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;
class SettingsStore;

namespace DialogText {
inline const QString fileDialogFailed = QStringLiteral("The file dialog could not be opened.");
// "Replace <name>?"
QString replaceTitle(const QString& fileName);
// "A file of that name is already in <folder>. Replacing it writes over what it holds."
QString replaceMessage(const QString& folder);
}  // namespace DialogText

// One question on screen. The host calls answer() once; a dismissal answers null, and a
// dialog that could not be shown answers fail().
class DialogRequest : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // "confirmDelete", "confirmReplace", "save", "share" or "notice"
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    // The name the save dialog suggests.
    Q_PROPERTY(QString fileName READ fileName CONSTANT)
    Q_PROPERTY(bool answered READ isAnswered NOTIFY answered)
    Q_PROPERTY(bool failed READ isFailed NOTIFY answered)
    Q_PROPERTY(QVariant value READ answerValue NOTIFY answered)
public:
    DialogRequest(QString kind, QString title, QString message, QString fileName, QObject* parent = nullptr);

    QString kind() const { return m_kind; }
    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QString fileName() const { return m_fileName; }
    bool isAnswered() const { return m_answered; }
    bool isFailed() const { return m_failed; }
    QVariant answerValue() const { return m_answer; }

    // Only the first answer counts.
    Q_INVOKABLE void answer(const QVariant& value);
    // The answer of a dialog that could not be shown: the asker fails with
    // DialogText::fileDialogFailed.
    Q_INVOKABLE void fail();

Q_SIGNALS:
    void answered(const QVariant& value);

private:
    QString m_kind, m_title, m_message, m_fileName;
    QVariant m_answer;
    bool m_answered = false;
    bool m_failed = false;
};

class Dialogs : public QObject {
    Q_OBJECT
    // The question on screen, none when nothing is asked.
    Q_PROPERTY(DialogRequest* current READ current NOTIFY currentChanged)
    Q_PROPERTY(QString fileDialogFailedText READ fileDialogFailedText CONSTANT)
public:
    explicit Dialogs(QObject* parent = nullptr);
    // The file dialogs' folders are kept in `store` too.
    explicit Dialogs(std::shared_ptr<SettingsStore> store, QObject* parent = nullptr);
    // Questions still open are dismissed.
    ~Dialogs() override;

    DialogRequest* current() const { return m_queue.isEmpty() ? nullptr : m_queue.first().data(); }
    int pending() const { return int(m_queue.size()); }

    // Queues a question without waiting ("confirmDelete", "confirmReplace", "save", "share" or
    // "notice", a message with one button to close it); the request
    // goes once answered. For QML and the waiting asks below.
    Q_INVOKABLE DialogRequest* post(const QString& kind, const QString& title, const QString& message = QString(),
                                    const QString& fileName = QString());

    // True only when the user pressed "Delete".
    QCoro::Task<bool> confirmDelete(QString title, QString message);
    // The chosen local path, none when cancelled; ApiException when the dialog could not
    // be shown. A file that is there already is replaced only once the user says so; when
    // they do not, the dialog comes back with that name.
    QCoro::Task<std::optional<QString>> chooseSaveFile(QString title, QString suggestedName);
    // "save", "open", or "" when the sheet was closed otherwise.
    QCoro::Task<QString> shareSheet(QString title);

    // Where a file dialog of the kind ("save" or "open") opens: an existing folder.
    Q_INVOKABLE QUrl startFolder(const QString& kind) const;
    // A file chosen in one (or a folder): the next of the kind opens in its folder.
    Q_INVOKABLE void leftFolder(const QString& kind, const QUrl& place);

    QString fileDialogFailedText() const { return DialogText::fileDialogFailed; }

Q_SIGNALS:
    void currentChanged();

private:
    QCoro::Task<QVariant> ask(QString kind, QString title, QString message, QString fileName);
    void finished(DialogRequest* request);

    QList<QPointer<DialogRequest>> m_queue;
    FileFolders m_folders;
    bool m_closing = false;
};

// QML's "Dialogs": the engine's provided one, or one of its own.
struct DialogsSingleton {
    Q_GADGET
    QML_FOREIGN(Dialogs)
    QML_NAMED_ELEMENT(Dialogs)
    QML_SINGLETON
public:
    static Dialogs* create(QQmlEngine* engine, QJSEngine* js);
};
