#pragma once
// The in-app viewer of one document: its details, the file fetched once per opening (the
// content view and every action share that one load; only the retry loads again), the view
// by the file name's extension, and share, open elsewhere, save a copy, edit and delete.
#include "core/utils/own_temp_dir.h"
#include "data/models/models.h"
#include "ui/features/shared/content/content_context.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTemporaryFile>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

inline const QUrl documentViewerPage{QStringLiteral("qrc:/Solvendara/ui/features/documents/DocumentViewerScreen.qml")};

// Pushes the viewer over everything, without a route of its own, handing it `holder`
// (the opening page's context) as its own.
void openDocument(const ContentContext& context, ContentContextHolder* holder, const ChurchDocument& document);

// The last piece of the name split at every ".", in lower case; the whole name without a dot.
QString documentExtension(const QString& fileName);

class DocumentViewerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the opening page handed on; the file loads once both it and the document are in.
    Q_PROPERTY(ContentContextHolder* context READ contextHolder WRITE setContextHolder REQUIRED)
    // A ChurchDocument (QVariant::fromValue).
    Q_PROPERTY(QVariant document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(QString title READ title NOTIFY documentChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY documentChanged)
    Q_PROPERTY(QString categoryLabel READ categoryLabel NOTIFY documentChanged)
    Q_PROPERTY(QString ownerLabel READ ownerLabel NOTIFY documentChanged)
    Q_PROPERTY(bool churchOwned READ churchOwned NOTIFY documentChanged)
    Q_PROPERTY(QString detailLine READ detailLine NOTIFY documentChanged)
    Q_PROPERTY(QString description READ description NOTIFY documentChanged)
    Q_PROPERTY(Kind kind READ kind NOTIFY documentChanged)
    // Loading, Error or Ready
    Q_PROPERTY(State state READ state NOTIFY loadChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY loadChanged)
    Q_PROPERTY(QByteArray bytes READ bytes NOTIFY loadChanged)
    Q_PROPERTY(QString text READ text NOTIFY loadChanged)
    // The PDF written to a private file for the PDF view, which reads files only.
    Q_PROPERTY(QUrl pdfUrl READ pdfUrl NOTIFY loadChanged)
    // The PDF could not be written whole for the PDF view (a full disk): the panel shows.
    Q_PROPERTY(bool pdfFailed READ pdfFailed NOTIFY loadChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY rightsChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY rightsChanged)
public:
    enum class State { Loading, Error, Ready };
    Q_ENUM(State)
    // How the file is shown, by its name's extension alone; None for the content view while
    // the file is not in.
    enum class Kind { None, Pdf, Image, Text, Other };
    Q_ENUM(Kind)

    // Made by QML: loads nothing until its context is set.
    explicit DocumentViewerViewModel(QObject* parent = nullptr);
    DocumentViewerViewModel(ContentContext context, QObject* parent = nullptr);
    ~DocumentViewerViewModel() override;

    ContentContextHolder* contextHolder() const { return m_holder; }
    // Takes the context once; a later one is ignored.
    void setContextHolder(ContentContextHolder* holder);

    QVariant document() const;
    void setDocument(const QVariant& document);
    void setDocument(const ChurchDocument& document);
    QString title() const { return m_document.title; }
    QString fileName() const { return m_document.fileName; }
    QString categoryLabel() const;
    QString ownerLabel() const;
    bool churchOwned() const { return !m_document.memberId.has_value(); }
    QString detailLine() const;
    QString description() const { return m_document.description.value_or(QString()); }
    Kind kind() const;
    QString mimeType() const;
    State state() const;
    QString errorText() const;
    QByteArray bytes() const;
    QString text() const;
    QUrl pdfUrl() const;
    bool pdfFailed() const { return m_pdfFailed; }
    bool canEdit() const;
    bool canDelete() const;

    Q_INVOKABLE void retry();
    Q_INVOKABLE void share();
    Q_INVOKABLE void openElsewhere();
    Q_INVOKABLE void saveCopy();
    Q_INVOKABLE void edit();
    Q_INVOKABLE void remove();
    // The menu's choice: "open", "save", "edit", else the delete.
    Q_INVOKABLE void choose(const QString& value);

    // The actions as tasks, for the callers that wait.
    QCoro::Task<void> runShare();
    QCoro::Task<void> runOpen();
    QCoro::Task<void> runSave();
    QCoro::Task<bool> runEdit();
    QCoro::Task<bool> runDelete();
    // The one load's bytes; waits for it while it runs, starting it when nothing ran yet.
    QCoro::Task<QByteArray> file();
    QString pdfPath() const { return m_pdf ? m_pdf->fileName() : QString(); }
    QString tempDirectory() const { return m_dir ? m_dir->path() : QString(); }

Q_SIGNALS:
    void documentChanged();
    void loadChanged();
    void rightsChanged();

private:
    void start();
    void startLoad();
    void writePdf();
    // Runs the action on the file's bytes; a failure of the load or of the action is toasted.
    QCoro::Task<void> withFile(std::function<QCoro::Task<void>(QByteArray)> action);

    QPointer<ContentContextHolder> m_holder;
    ContentContext m_context;
    ChurchDocument m_document;
    bool m_hasDocument = false;
    std::unique_ptr<AsyncProvider<QByteArray>> m_file;
    Subscription m_fileWatch;
    std::unique_ptr<OwnTempDir> m_dir;
    std::unique_ptr<QTemporaryFile> m_pdf;
    bool m_pdfFailed = false;
};

// Pdf, Image, Text or Other, by the extension alone.
DocumentViewerViewModel::Kind documentViewKind(const QString& fileName);
