#pragma once
// The upload and edit sheet's form: church document or a member's, the member, category,
// title, date, reference, notes and the file, and the save.
#include "ui/features/shared/content/content_context.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// 20 MB
inline constexpr qint64 kMaxDocumentBytes = 20971520;

namespace DocumentFormText {
inline const QString enterTitle = QStringLiteral("Enter the title");
inline const QString chooseCategory = QStringLiteral("Choose a category");
inline const QString chooseMember = QStringLiteral("Choose the member");
inline const QString chooseFile = QStringLiteral("Choose the file to upload");
// "<name> is <size>; files can be at most 20.0 MB."
QString fileTooLarge(const QString& name, qint64 size);
}  // namespace DocumentFormText

// The title a picked file suggests: its name without the extension, or the whole name when
// its only dot comes first (".env").
QString titleFromFileName(const QString& fileName);

class DocumentFormViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Set by QML for a new church document; the sheet's form is made in C++ with its own.
    Q_PROPERTY(ContentContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    Q_PROPERTY(bool showSegments READ showSegments CONSTANT)
    Q_PROPERTY(bool forMember READ forMember WRITE setForMember NOTIFY changed)
    Q_PROPERTY(QString memberText READ memberText NOTIFY changed)
    Q_PROPERTY(bool memberTappable READ memberTappable CONSTANT)
    Q_PROPERTY(QString memberError READ memberError NOTIFY changed)
    // {label, key}
    Q_PROPERTY(QVariantList categoryItems READ categoryItems NOTIFY changed)
    Q_PROPERTY(QVariant categoryCode READ categoryCode NOTIFY changed)
    Q_PROPERTY(QString categoryError READ categoryError NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString titleError READ titleError NOTIFY changed)
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY changed)
    Q_PROPERTY(QDateTime firstDate READ firstDate CONSTANT)
    Q_PROPERTY(QDateTime lastDate READ lastDate NOTIFY changed)
    Q_PROPERTY(QString reference READ reference WRITE setReference NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(QString fileLabel READ fileLabel NOTIFY changed)
    Q_PROPERTY(QString fileError READ fileError NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    // A new church document over the run's context.
    explicit DocumentFormViewModel(QObject* parent = nullptr);
    DocumentFormViewModel(ContentContext context, std::optional<ChurchDocument> document, std::optional<MemberSummary> member,
                      QObject* parent = nullptr);

    ContentContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(ContentContextHolder* holder);

    bool isNew() const { return !m_document; }
    QString heading() const { return isNew() ? QStringLiteral("Upload a document") : QStringLiteral("Edit document"); }
    QString saveLabel() const { return isNew() ? QStringLiteral("Upload") : QStringLiteral("Save changes"); }
    bool showSegments() const { return isNew() && !m_openedWithMember; }
    bool forMember() const { return m_forMember; }
    void setForMember(bool forMember);
    QString memberText() const;
    bool memberTappable() const { return showSegments(); }
    QString memberError() const;
    QVariantList categoryItems() const;
    QVariant categoryCode() const { return m_category ? QVariant(m_category->code) : QVariant(); }
    Q_INVOKABLE void chooseCategory(const QVariant& code);
    QString categoryError() const { return m_categoryError; }
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString titleError() const { return m_titleError; }
    QDateTime date() const { return m_date; }
    void setDate(const QDateTime& date);
    QDateTime firstDate() const { return QDateTime(QDate(1900, 1, 1), QTime(0, 0)); }
    QDateTime lastDate() const { return m_context.clock ? m_context.clock->now() : QDateTime(); }
    QString reference() const { return m_reference; }
    void setReference(const QString& v);
    QString description() const { return m_description; }
    void setDescription(const QString& v);
    QString fileLabel() const;
    QString fileError() const;
    bool busy() const { return m_busy; }
    std::optional<MemberSummary> member() const { return m_member; }

    // The member picker over the sheet; a cancel changes nothing.
    Q_INVOKABLE void chooseMember();
    QCoro::Task<void> runChooseMember();
    Q_INVOKABLE void pickFile(const QUrl& file);
    void pickFilePath(const QString& path);
    Q_INVOKABLE void save();
    QCoro::Task<bool> runSave();
    // What the save would send.
    NewDocument request() const;

Q_SIGNALS:
    void changed();
    // The sheet closes with this result (true after a save).
    void finished(const QVariant& result);

private:
    void start();
    const Lookups* lookups() const;
    QList<DocumentCategoryItem> fitting() const;
    void followLookups();
    bool validate();

    QPointer<ContentContextHolder> m_holder;
    ContentContext m_context;
    std::optional<ChurchDocument> m_document;
    std::optional<MemberSummary> m_member;
    bool m_openedWithMember = false;
    bool m_forMember = false;
    std::optional<DocumentCategoryItem> m_category;
    bool m_preselected = false;
    QString m_title, m_reference, m_description;
    QDateTime m_date;
    std::optional<QString> m_fileName;
    std::optional<QByteArray> m_content;
    bool m_busy = false;
    bool m_tried = false;
    QString m_titleError, m_categoryError;
    Subscription m_lookups;
};
