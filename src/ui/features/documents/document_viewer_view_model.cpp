/*
 * Loads one document's bytes and turns them into what the viewer shows and does. The context and
 * the document may arrive in either order: both paths end in startLoad(), which returns until the
 * two are in. The load lives in m_file, and the state, the bytes, the text, the PDF copy and the
 * share, open and save actions read it from there. Those actions, like the edit, run through
 * runGuarded with the view model as owner and a toast for errors. Edit and delete work on the
 * record instead and check the rights again when they run.
 */
#include "ui/features/documents/document_viewer_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/utils/fmt.h"
#include "core/utils/guarded_task.h"
#include "ui/features/documents/document_sheet.h"
#include "ui/features/documents/document_texts.h"
#include "ui/features/shared/crud/file_actions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <memory>

namespace {

// Both parameters are taken by value, so the coroutine's frame owns the repository and the record
// while it is suspended; references could dangle once the caller has returned.
QCoro::Task<QByteArray> contentOn(std::shared_ptr<ChurchRepository> repository, ChurchDocument document)
{
    co_return co_await repository->documentContent(std::move(document));
}

QCoro::Task<void> deleteShownOn(std::shared_ptr<ChurchRepository> repository, ChurchDocument document)
{
    co_await repository->deleteDocument(std::move(document));
}

}  // namespace

void openDocument(const ContentContext& context, ContentContextHolder* holder, const ChurchDocument& document)
{
    // An unset pushPage makes this a no-op. The map's keys must match the page's property names,
    // and the holder travels as a plain QObject*, without passing ownership.
    if (context.pushPage)
        context.pushPage(documentViewerPage,
                         {{QStringLiteral("document"), QVariant::fromValue(document)}, {QStringLiteral("context"), QVariant::fromValue<QObject*>(holder)}});
}

QString documentExtension(const QString& fileName)
{
    // "Scan.PDF" gives "pdf" and "a.tar.gz" gives "gz". Splitting an empty name still yields one
    // empty piece, so last() has an element to return.
    return fileName.split(QLatin1Char('.')).last().toLower();
}

DocumentViewerViewModel::Kind documentViewKind(const QString& fileName)
{
    using Kind = DocumentViewerViewModel::Kind;
    // The bytes are not looked at: a PDF named "form.txt" is shown as text, and a name with an
    // unlisted ending such as "form.docx" falls through to Other.
    const QString ext = documentExtension(fileName);
    if (ext == QLatin1String("pdf"))
        return Kind::Pdf;
    static const QStringList images{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp")};
    if (images.contains(ext))
        return Kind::Image;
    static const QStringList texts{QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("md"), QStringLiteral("json")};
    if (texts.contains(ext))
        return Kind::Text;
    return Kind::Other;
}

DocumentViewerViewModel::DocumentViewerViewModel(QObject* parent) : QObject(parent) {}

// The context given here is used directly and m_holder stays null. When it is complete, a holder
// set later is turned away by setContextHolder().
DocumentViewerViewModel::DocumentViewerViewModel(ContentContext context, QObject* parent) : QObject(parent), m_context(std::move(context))
{
    start();
}

void DocumentViewerViewModel::setContextHolder(ContentContextHolder* holder)
{
    // The check on the context matters beside the one on m_holder: a QPointer turns null when its
    // holder is destroyed, and a complete context must still not be replaced, or start() would
    // connect the rights a second time.
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context();
    start();
}

void DocumentViewerViewModel::start()
{
    if (!m_context.isComplete())
        return;
    // This connection is made here and not in startLoad(), because a retry runs startLoad() again
    // and would add another connection each time.
    connect(m_context.rights, &RecordRights::changed, this, &DocumentViewerViewModel::rightsChanged);
    Q_EMIT rightsChanged();
    // The document may have come first.
    startLoad();
}

DocumentViewerViewModel::Kind DocumentViewerViewModel::kind() const { return documentViewKind(m_document.fileName); }

// Members go in reverse order of declaration: the PDF file before the folder it lies in, and the
// watch before the load it watches. Keep that order in the header.
DocumentViewerViewModel::~DocumentViewerViewModel() = default;  // the temporary folder goes with its PDF

QVariant DocumentViewerViewModel::document() const
{
    return m_hasDocument ? QVariant::fromValue(m_document) : QVariant();
}

void DocumentViewerViewModel::setDocument(const QVariant& document)
{
    // The type must match exactly. Any other variant is ignored, since value() would turn it into
    // an empty record, and that record would then block the real one.
    if (document.metaType() == QMetaType::fromType<ChurchDocument>())
        setDocument(document.value<ChurchDocument>());
}

void DocumentViewerViewModel::setDocument(const ChurchDocument& document)
{
    if (m_hasDocument)
        return;  // one viewer shows one document
    m_document = document;
    m_hasDocument = true;
    Q_EMIT documentChanged();
    startLoad();
}

void DocumentViewerViewModel::startLoad()
{
    if (!m_context.isComplete() || !m_hasDocument)
        return;
    // The old watch goes before the provider it watches is replaced below. Resetting m_pdf removes
    // the earlier file, and clearing m_pdfFailed lets a retry write again; m_dir is kept for
    // reuse.
    m_fileWatch.reset();
    m_pdf.reset();
    m_pdfFailed = false;
    const std::function<std::shared_ptr<ChurchRepository>()> repository = m_context.repository;
    const ChurchDocument document = m_document;
    // The loader captures copies and not this, so it does not depend on the page. The repository
    // is asked for when the loader runs, not when the provider is made.
    m_file = std::make_unique<AsyncProvider<QByteArray>>(Lifetime::kept, [repository, document] { return contentOn(repository(), document); });
    m_fileWatch = m_file->watch([this](const AsyncValue<QByteArray>&) {
        // The PDF is written before the signal, so that pdfUrl and pdfFailed are already settled
        // when the page reads them again.
        writePdf();
        Q_EMIT loadChanged();
    });
    m_file->read();
    // Covers a result that is there as soon as read() returns. A second call does no harm:
    // writePdf() leaves at once when the file exists or has failed.
    writePdf();
    Q_EMIT loadChanged();
}

// The PDF view reads file URLs only: the bytes go to a random name in a folder of this
// viewer's own, readable by this user alone.
void DocumentViewerViewModel::writePdf()
{
    if (m_pdf || m_pdfFailed || kind() != Kind::Pdf || state() != State::Ready)
        return;
    // Qt Pdf must never get a cut-off file (a full disk) nor one others may read: any step
    // that fails leaves no file and shows the panel, which offers the file elsewhere.
    if (!m_dir) {
        m_dir = std::make_unique<OwnTempDir>(QStringLiteral("view"));
        if (!m_dir->isValid()) {
            // The unusable folder is dropped so that a retry makes a new one rather than meeting
            // the same invalid one.
            m_dir.reset();
            m_pdfFailed = true;
            return;
        }
    }
    auto file = std::make_unique<QTemporaryFile>(m_dir->filePath(QStringLiteral("XXXXXXXXXXXX.pdf")));
    const QByteArray& bytes = m_file->state().value();
    // The order counts: the permissions are narrowed before the first byte is written. Comparing
    // the count with the size catches a short write, and the flush brings out errors that Qt's own
    // buffer would still hide.
    if (!file->open() || !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || file->write(bytes) != bytes.size() ||
        !file->flush()) {
        m_pdfFailed = true;
        return;  // the temporary file removes itself
    }
    // Closing keeps the file on disk under its name; it is removed when the QTemporaryFile is
    // destroyed. Only a completely written file reaches m_pdf, so pdfUrl() stays empty until then.
    file->close();
    m_pdf = std::move(file);
}

QString DocumentViewerViewModel::categoryLabel() const { return Fmt::title(m_document.category); }

QString DocumentViewerViewModel::ownerLabel() const
{
    // Ownership follows the missing member id, not the name: a member's document without a name
    // gets the title of an empty string, not "Church".
    return churchOwned() ? DocumentText::church : Fmt::title(m_document.memberName.value_or(QString()));
}

QString DocumentViewerViewModel::detailLine() const
{
    QStringList parts{Fmt::date(m_document.date)};
    // A missing and an empty reference are both left out. With reference "12" and file "form.pdf"
    // the line reads date · Ref 12 · form.pdf · size.
    if (m_document.referenceNumber && !m_document.referenceNumber->isEmpty())
        parts.append(QStringLiteral("Ref ") + *m_document.referenceNumber);
    parts.append(m_document.fileName + QStringLiteral(" · ") + fileSize(m_document.size));
    return parts.join(QStringLiteral(" · "));
}

QString DocumentViewerViewModel::mimeType() const { return documentType(m_document); }

DocumentViewerViewModel::State DocumentViewerViewModel::state() const
{
    // Without a provider the context or the document is still awaited, which counts as loading.
    if (!m_file)
        return State::Loading;
    const AsyncValue<QByteArray>& v = m_file->state();
    // The error is tested first, so it wins over a value held beside it. A value that is being
    // loaded again counts as Loading, not Ready.
    if (v.hasError())
        return State::Error;
    return v.hasValue() && !v.isLoading() ? State::Ready : State::Loading;
}

QString DocumentViewerViewModel::errorText() const { return m_file ? m_file->state().errorText() : QString(); }

QByteArray DocumentViewerViewModel::bytes() const
{
    // An empty result can also mean an empty file; only state() tells the two apart.
    return state() == State::Ready ? m_file->state().value() : QByteArray();
}

QString DocumentViewerViewModel::text() const
{
    // Malformed sequences become replacement characters rather than an error.
    return kind() == Kind::Text ? QString::fromUtf8(bytes()) : QString();
}

QUrl DocumentViewerViewModel::pdfUrl() const { return m_pdf ? QUrl::fromLocalFile(m_pdf->fileName()) : QUrl(); }

// The rights pointer is null until the context is set, and the answer is then no.
bool DocumentViewerViewModel::canEdit() const { return m_context.rights && m_context.rights->can(QStringLiteral("documents"), EntityAction::write); }

bool DocumentViewerViewModel::canDelete() const { return m_context.rights && m_context.rights->can(QStringLiteral("documents"), EntityAction::remove); }

void DocumentViewerViewModel::retry()
{
    // Builds a new provider, so the failed result is dropped and the actions share the new load
    // from here on.
    startLoad();
}

QCoro::Task<QByteArray> DocumentViewerViewModel::file()
{
    // This is no coroutine, so the exception leaves at the call itself and not at the await.
    // withFile() therefore wraps the call in a lambda, which puts the throw inside the guarded
    // run.
    if (!m_file)
        throw ApiException(QStringLiteral("The file was not found."));
    return m_file->future();
}

QCoro::Task<void> DocumentViewerViewModel::withFile(std::function<QCoro::Task<void>(QByteArray)> action)
{
    // Holds its own copy of the context, so an error can still be shown after the view model is
    // gone.
    const auto toastError = [context = m_context](const QString& error) { context.toast(error, true); };
    // `file()` is called at once, by the guarded run; `action` only while this page exists.
    return runGuarded(
        this, [this] { return file(); }, [action](QByteArray bytes) { return action(std::move(bytes)); }, toastError);
}

QCoro::Task<void> DocumentViewerViewModel::runShare()
{
    // Everything the action needs is copied before the first wait, so it does not read the members
    // later.
    std::shared_ptr<Desktop> desktop = m_context.desktop;
    const QString name = m_document.fileName;
    const QString type = mimeType();
    // A named local: GCC 12 can destroy a temporary of a co_await expression twice.
    std::function<QCoro::Task<void>(QByteArray)> action = [desktop, name, type](QByteArray bytes) { return shareFile(desktop, name, std::move(bytes), type); };
    QCoro::Task<void> run = withFile(std::move(action));
    co_await std::move(run);
}

QCoro::Task<void> DocumentViewerViewModel::runOpen()
{
    std::shared_ptr<Desktop> desktop = m_context.desktop;
    const QString name = m_document.fileName;
    const QString type = mimeType();
    std::function<QCoro::Task<void>(QByteArray)> action = [desktop, name, type](QByteArray bytes) { return openFile(desktop, name, std::move(bytes), type); };
    QCoro::Task<void> run = withFile(std::move(action));
    co_await std::move(run);
}

QCoro::Task<void> DocumentViewerViewModel::runSave()
{
    // Two guarded runs are nested: the outer one waits for the bytes, the inner one for the save.
    // Capturing this is sound only because withFile() starts the action while the page exists.
    std::function<QCoro::Task<void>(QByteArray)> action = [this, desktop = m_context.desktop, name = m_document.fileName,
                                                           context = m_context](QByteArray bytes) {
        return runGuarded(
            this, [desktop, name, bytes] { return saveFileAs(desktop, name, bytes); },
            [context](std::optional<QString> saved) {
                // No path means that nothing was saved, so nothing is shown. "/tmp/form.pdf" gives
                // "form.pdf saved".
                if (saved)
                    context.toast(QFileInfo(*saved).fileName() + QStringLiteral(" saved"));
            },
            [context](const QString& error) { context.toast(error, true); });
    };
    QCoro::Task<void> run = withFile(std::move(action));
    co_await std::move(run);
}

QCoro::Task<bool> DocumentViewerViewModel::runEdit()
{
    if (!canEdit())
        co_return false;
    const ContentContext context = m_context;
    // Read after the run, whether or not the page is still there.
    const auto saved = std::make_shared<bool>(false);
    // A lambda coroutine reads its captures from the closure, not from its own frame, so
    // runGuarded, which takes the closure over, has to keep it until the sheet has answered.
    auto edit = [context, document = m_document, saved]() -> QCoro::Task<void> {
        // A sheet closed without an answer counts as not saved.
        const std::optional<bool> answer = co_await showDocumentSheet(context, document, std::nullopt);
        *saved = answer.value_or(false);
    };
    QCoro::Task<void> run = runGuarded(
        this, std::move(edit),
        [context, saved] {
            // The page closes after a save because setDocument() takes one record only, and the
            // viewer would go on showing the old details.
            if (*saved && context.pop)
                context.pop();
        },
        [context](const QString& error) { context.toast(error, true); });
    co_await std::move(run);
    co_return *saved;
}

QCoro::Task<bool> DocumentViewerViewModel::runDelete()
{
    // Without the right the task ends with false before any question is asked.
    if (!canDelete())
        co_return false;
    const ContentContext context = m_context;
    const std::function<std::shared_ptr<ChurchRepository>()> repository = m_context.repository;
    const ChurchDocument document = m_document;
    // Only builds the action; the repository is fetched and the delete begins when
    // deleteWithConfirm calls it.
    RecordAction action = [repository, document] { return deleteShownOn(repository(), document); };
    QCoro::Task<bool> deleting = deleteWithConfirm(context.deleteFlow, this, DocumentText::deleteTitle, documentDeleteMessage(document),
                                                   std::move(action), DocumentText::deleted, context.pop);
    const bool done = co_await std::move(deleting);
    co_return done;
}

void DocumentViewerViewModel::share() { ErrorReporter::detached(runShare()); }
void DocumentViewerViewModel::openElsewhere() { ErrorReporter::detached(runOpen()); }
void DocumentViewerViewModel::saveCopy() { ErrorReporter::detached(runSave()); }
// QML does not wait for these calls, so the result of the task is dropped here; callers that need
// it use runEdit() or runDelete().
void DocumentViewerViewModel::edit() { ErrorReporter::detached(discard(runEdit())); }
void DocumentViewerViewModel::remove() { ErrorReporter::detached(discard(runDelete())); }

void DocumentViewerViewModel::choose(const QString& value)
{
    // Any unlisted value ends in remove(), so a new menu entry needs its own branch here. The
    // delete still checks the right and asks first.
    if (value == QLatin1String("open"))
        openElsewhere();
    else if (value == QLatin1String("save"))
        saveCopy();
    else if (value == QLatin1String("edit"))
        edit();
    else
        remove();
}
