/*
 * Holds the state of the document form and turns it into one save. The context comes from the
 * constructor or, once, from setContextHolder(), and start() then subscribes to the lookups the
 * category choices come from. followLookups() runs on each lookup change and on a switch between
 * church and member, keeping the chosen category among those that fit. The setters and pickers
 * emit the shared changed signal, from which QML reads everything again. runSave() validates,
 * takes a snapshot through request(), and works on copies, so the repository call does not depend
 * on the form staying alive.
 */
#include "ui/features/documents/document_form_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/platform/haptics.h"
#include "core/utils/fmt.h"
#include "core/utils/guarded_task.h"
#include "ui/features/shared/content/picked_file.h"
#include "ui/features/shared/form_widgets/required_field.h"


namespace DocumentFormText {

QString fileTooLarge(const QString& name, qint64 size)
{
    // The three-argument arg() fills all places in one pass, so a file name that itself contains
    // "%2" is shown as it is.
    return QStringLiteral("%1 is %2; files can be at most %3.").arg(name, fileSize(size), fileSize(kMaxDocumentBytes));
}

}  // namespace DocumentFormText

QString titleFromFileName(const QString& fileName)
{
    // Only the last extension goes: "minutes.v2.pdf" suggests "minutes.v2". With no dot the index
    // is -1, which also keeps the whole name.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

namespace {

std::optional<QString> trimmedOrAbsent(const QString& text)
{
    // A field of nothing but spaces counts as absent, so no empty string is sent for it.
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// The parameters are taken by value and live in the coroutine's frame, so the repository and both
// documents last until the save ends.
QCoro::Task<void> saveDocumentOn(std::shared_ptr<ChurchRepository> repository, std::optional<ChurchDocument> existing, NewDocument request)
{
    co_await repository->saveDocument(std::move(existing), std::move(request));
}

}  // namespace

DocumentFormViewModel::DocumentFormViewModel(QObject* parent) : QObject(parent) {}

DocumentFormViewModel::DocumentFormViewModel(ContentContext context, std::optional<ChurchDocument> document, std::optional<MemberSummary> member,
                                     QObject* parent)
    : QObject(parent), m_context(std::move(context)), m_document(std::move(document)), m_member(std::move(member))
{
    // Kept apart from m_member, which a pick can fill later: showSegments() is a CONSTANT property
    // and must not change when that happens.
    m_openedWithMember = m_member.has_value();
    m_forMember = m_member.has_value() || (m_document && m_document->memberId.has_value());
    if (m_document) {
        m_title = m_document->title;
        m_reference = m_document->referenceNumber.value_or(QString());
        m_description = m_document->description.value_or(QString());
        m_date = m_document->date;
    }
    // Last, because followLookups() reads m_document and m_forMember.
    start();
}

void DocumentFormViewModel::setContextHolder(ContentContextHolder* holder)
{
    // A form built in C++ with a complete context keeps it, even if QML sets a holder afterwards.
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context();
    start();
    Q_EMIT changed();
}

void DocumentFormViewModel::start()
{
    // Only a new document starts at the current time; an edited one keeps its own date.
    if (!m_document && m_context.clock)
        m_date = m_context.clock->now();
    if (m_context.lookups) {
        // The watch is in place before read(), so a change that read() sets off reaches the form.
        m_lookups = m_context.lookups->watch([this](const AsyncValue<Lookups>&) { followLookups(); });
        m_context.lookups->read();
    }
    // Lookups that were already loaded are taken up here, without waiting for a change.
    followLookups();
}

const Lookups* DocumentFormViewModel::lookups() const
{
    // An error counts as no lookups even when an older value is still held. The pointer returned
    // below leads into the provider's state, so use it at once and do not store it.
    if (!m_context.lookups || !m_context.lookups->state().hasValue() || m_context.lookups->state().hasError())
        return nullptr;
    return &m_context.lookups->state().value();
}

QList<DocumentCategoryItem> DocumentFormViewModel::fitting() const
{
    QList<DocumentCategoryItem> out;
    if (const Lookups* l = lookups()) {
        for (const DocumentCategoryItem& c : l->documentCategories) {
            if (m_forMember ? c.forMembers : c.forChurch)
                out.append(c);
        }
    }
    return out;
}

void DocumentFormViewModel::followLookups()
{
    const Lookups* l = lookups();
    // The document's own category is looked for once, when lookups first arrive. m_preselected is
    // set even if nothing matches, so a later refresh does not search again. The first item in
    // list order that matches by code or by name is taken.
    if (l && m_document && !m_category && !m_preselected) {
        m_preselected = true;
        for (const DocumentCategoryItem& c : l->documentCategories) {
            if ((m_document->categoryCode && c.code == *m_document->categoryCode) || c.name == m_document->category) {
                m_category = c;
                break;
            }
        }
    }
    // Runs after the preselection, so even the document's own category is dropped if it does not
    // fit the document's kind.
    if (m_category && !fitting().contains(*m_category))
        m_category.reset();
    Q_EMIT changed();
}

void DocumentFormViewModel::setForMember(bool forMember)
{
    // An edited document, or a form opened for a given member, cannot switch kind.
    if (!showSegments() || forMember == m_forMember)
        return;
    m_forMember = forMember;
    followLookups();  // a category of the other kind is no longer a choice
}

QString DocumentFormViewModel::memberText() const
{
    // A member picked in the form goes before the name stored with the document.
    if (m_member)
        return Fmt::title(m_member->fullName) + QStringLiteral(" · ") + m_member->memberNumber;
    return m_document ? Fmt::title(m_document->memberName.value_or(QString())) : QString();
}

QString DocumentFormViewModel::memberError() const
{
    // Worked out on each read: the message appears after the first save attempt and goes as soon
    // as a member is picked or the form is switched to church.
    const bool lacking = !m_member && !(m_document && m_document->memberId);
    return m_tried && m_forMember && lacking ? DocumentFormText::chooseMember : QString();
}

QVariantList DocumentFormViewModel::categoryItems() const
{
    QVariantList out;
    for (const DocumentCategoryItem& c : fitting())
        out.append(QVariantMap{{QStringLiteral("label"), Fmt::title(c.name)}, {QStringLiteral("key"), c.code}});
    return out;
}

void DocumentFormViewModel::chooseCategory(const QVariant& code)
{
    // Only a category on offer can be chosen; an unknown code leaves the present choice and emits
    // nothing.
    for (const DocumentCategoryItem& c : fitting()) {
        if (c.code == code.toString()) {
            m_category = c;
            Q_EMIT changed();
        }
    }
}

void DocumentFormViewModel::setTitle(const QString& title)
{
    // Without this check a two-way binding in QML would emit changed for a value it has just read.
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT changed();
}

void DocumentFormViewModel::setDate(const QDateTime& date)
{
    // An invalid date is ignored, so a date once set cannot be cleared.
    if (!date.isValid() || date == m_date)
        return;
    m_date = date;
    Q_EMIT changed();
}

void DocumentFormViewModel::setReference(const QString& v)
{
    if (v == m_reference)
        return;
    m_reference = v;
    Q_EMIT changed();
}

void DocumentFormViewModel::setDescription(const QString& v)
{
    if (v == m_description)
        return;
    m_description = v;
    Q_EMIT changed();
}

QString DocumentFormViewModel::fileLabel() const
{
    if (m_fileName && m_content)
        return *m_fileName + QStringLiteral(" · ") + fileSize(m_content->size());
    if (isNew())
        return QStringLiteral("Choose file (PDF, image, Word, Excel… up to 20 MB)");
    return QStringLiteral("Replace file (now %1)").arg(m_document->fileName);
}

QString DocumentFormViewModel::fileError() const
{
    // Editing needs no file, since the document already has one.
    return m_tried && isNew() && !m_content ? DocumentFormText::chooseFile : QString();
}

void DocumentFormViewModel::chooseMember()
{
    ErrorReporter::detached(runChooseMember());
}

QCoro::Task<void> DocumentFormViewModel::runChooseMember()
{
    // Checked here too, as QML can invoke the picker whatever the property says.
    if (!memberTappable() || !m_context.pickMember)
        co_return;
    const ContentContext context = m_context;
    QCoro::Task<void> run = runGuarded(
        this, [pick = m_context.pickMember] { return pick(); },
        [this](std::optional<MemberSummary> picked) {
            if (!picked)
                return;
            m_member = std::move(picked);
            Q_EMIT changed();
        },
        [context](const QString& error) { context.toast(error, true); });
    co_await std::move(run);
}

void DocumentFormViewModel::pickFile(const QUrl& file)
{
    if (!file.isEmpty())
        pickFilePath(localPathOf(file));
}

void DocumentFormViewModel::pickFilePath(const QString& path)
{
    // Missing bytes mean the file was unreadable or over the limit. Both cases return before
    // anything is stored, so a file picked earlier stays.
    const PickedFile picked = readPickedFile(path, kMaxDocumentBytes);
    if (!picked.bytes) {
        if (picked.unreadable)
            m_context.toast(picked.unreadableText(), true);
        else
            m_context.toast(DocumentFormText::fileTooLarge(picked.name, picked.size), true);
        return;
    }
    m_fileName = picked.name;
    m_content = picked.bytes;
    // A title already typed is kept; only a blank one is filled from the file name.
    if (m_title.trimmed().isEmpty())
        m_title = titleFromFileName(picked.name);
    Q_EMIT changed();
}

bool DocumentFormViewModel::validate()
{
    // Set before the checks, because fileError() and memberError() stay empty until it is true.
    m_tried = true;
    m_titleError = requiredField(DocumentFormText::enterTitle)(m_title).value_or(QString());
    m_categoryError = m_category ? QString() : DocumentFormText::chooseCategory;
    // Emitted before the result is returned, so all the messages show together after one attempt.
    Q_EMIT changed();
    return m_titleError.isEmpty() && m_categoryError.isEmpty() && fileError().isEmpty() && memberError().isEmpty();
}

NewDocument DocumentFormViewModel::request() const
{
    NewDocument d;
    d.title = m_title.trimmed();
    if (m_category)
        d.category = *m_category;
    // A member picked before switching back to church is not sent. For a member's document the
    // picked id goes first, then the stored one: with 7 stored and no pick, 7 is sent.
    if (m_forMember)
        d.memberId = m_member ? std::optional<qint64>(m_member->id) : (m_document ? m_document->memberId : std::nullopt);
    d.date = m_date;
    d.referenceNumber = trimmedOrAbsent(m_reference);
    d.description = trimmedOrAbsent(m_description);
    // Name and content go together: an edit without a new file sends neither.
    d.fileName = m_content ? m_fileName : std::nullopt;
    d.content = m_content;
    return d;
}

void DocumentFormViewModel::save()
{
    ErrorReporter::detached(discard(runSave()));
}

QCoro::Task<bool> DocumentFormViewModel::runSave()
{
    // A second tap during a save ends here. Nothing is awaited between this check and setting
    // m_busy, so two calls cannot both pass.
    if (m_busy)
        co_return false;
    if (!validate()) {
        Haptics::mediumTap();
        co_return false;
    }
    m_busy = true;
    Q_EMIT changed();

    const ContentContext context = m_context;
    // Read by the save after its run, whether or not the sheet is still there.
    const auto saved = std::make_shared<bool>(false);
    // request() is evaluated as the lambda is made, so typing during the save does not change what
    // is sent. The lambda holds values only and no pointer to the form.
    auto save = [repository = m_context.repository(), bump = m_context.bumpDataVersion, existing = m_document, req = request(),
                 saved]() -> QCoro::Task<void> {
        // If this await throws, the flag stays false and the data version is not bumped.
        co_await saveDocumentOn(repository, existing, req);
        *saved = true;
        if (bump)
            bump();  // even when the sheet has gone
    };
    QCoro::Task<void> run = runGuarded(
        this, std::move(save),
        [this, context, isNew = isNew()] {
            Q_EMIT finished(true);  // the sheet closes before its toast
            context.toast(isNew ? QStringLiteral("Document uploaded") : QStringLiteral("Document updated"));
        },
        [context](const QString& error) { context.toast(error, true); },
        [this] {
            // The form stays busy until this handler runs, which keeps further saves out.
            m_busy = false;
            Q_EMIT changed();
        });
    co_await std::move(run);
    co_return *saved;
}
