/*
 * Shared base for lists of documents. A derived class supplies the provider through current() and
 * extends start(); state(), documents() and errorText() are worked out from that provider on each
 * read. The changed signal drives the rest: it refills the row model first and then reaches the
 * other listeners. Row actions take an index, find its document in the current list and pass that
 * document on, so they rely on rows and documents having the same order.
 */
#include "ui/features/documents/document_rows_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/utils/guarded_task.h"
#include "ui/features/documents/document_sheet.h"
#include "ui/features/documents/document_viewer_view_model.h"

namespace {

QCoro::Task<void> deleteDocumentOn(std::shared_ptr<ChurchRepository> repository, ChurchDocument document)
{
    co_await repository->deleteDocument(std::move(document));
}

}  // namespace

QVariantMap documentRow(const ChurchDocument& document, bool showOwner)
{
    // A document without a member id belongs to the church; the same test decides the owner shown
    // in the subtitle when showOwner is set.
    return {{QStringLiteral("id"), document.id},
            {QStringLiteral("title"), document.title},
            {QStringLiteral("subtitle"), documentSubtitle(document, showOwner)},
            {QStringLiteral("icon"), documentIconOf(document)},
            {QStringLiteral("church"), !document.memberId.has_value()}};
}

DocumentRowsViewModel::DocumentRowsViewModel(bool showOwner, QObject* parent)
    : QObject(parent), m_showOwner(showOwner), m_rows(new MapRowsModel({"id", "title", "subtitle", "icon", "church"}, this))
{
    // First of the listeners, so whoever follows `changed` reads the new rows.
    connect(this, &DocumentRowsViewModel::changed, this, &DocumentRowsViewModel::showRows);
}

void DocumentRowsViewModel::setContextHolder(ContentContextHolder* holder)
{
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context();
    // Runs once m_context is filled, since start() connects to its rights.
    start();
}

void DocumentRowsViewModel::start()
{
    // A change of rights is passed on as changed, so the can... properties are read again. An
    // incomplete context connects nothing.
    if (m_context.isComplete())
        connect(m_context.rights, &RecordRights::changed, this, &DocumentRowsViewModel::changed);
}

ContentContextHolder* DocumentRowsViewModel::pageContext()
{
    // A list made in C++ over a context of its own hands the viewer one made of it.
    if (!m_holder)
        m_holder = new ContentContextHolder(m_context, this);
    // The holder made above is a child of this object and is kept, so later viewers get the same
    // one.
    return m_holder;
}

bool DocumentRowsViewModel::can(const QString& action) const
{
    // Until the rights are there, every action is refused.
    return m_context.rights && m_context.rights->can(QStringLiteral("documents"), action);
}

DocumentRowsViewModel::State DocumentRowsViewModel::state() const
{
    // No provider yet counts as loading. The error is tested before the value, so a failed reload
    // shows Error even if older documents are still held; Empty means a list that loaded with
    // nothing in it.
    const AsyncProvider<QList<ChurchDocument>>* p = current();
    if (!p)
        return State::Loading;
    const AsyncValue<QList<ChurchDocument>>& v = p->state();
    if (v.hasError())
        return State::Error;
    if (!v.hasValue())
        return State::Loading;
    return v.value().isEmpty() ? State::Empty : State::List;
}

QString DocumentRowsViewModel::errorText() const
{
    const AsyncProvider<QList<ChurchDocument>>* p = current();
    return p ? p->state().errorText() : QString();
}

QList<ChurchDocument> DocumentRowsViewModel::documents() const
{
    const AsyncProvider<QList<ChurchDocument>>* p = current();
    // Follows the same rule as state(), so no old rows remain under an error.
    if (!p || !p->state().hasValue() || p->state().hasError())
        return {};
    return p->state().value();
}

void DocumentRowsViewModel::showRows()
{
    // The rows are replaced as a whole, in document order; at() depends on row 2 being document 2.
    QList<QVariantMap> out;
    for (const ChurchDocument& d : documents())
        out.append(documentRow(d, m_showOwner));
    m_rows->setRows(out);
}

std::optional<ChurchDocument> DocumentRowsViewModel::at(int row) const
{
    // One copy serves both the range check and the access.
    const QList<ChurchDocument> list = documents();
    if (row < 0 || row >= list.size())
        return std::nullopt;
    return list.at(row);
}

QVariant DocumentRowsViewModel::documentAt(int row) const
{
    const std::optional<ChurchDocument> d = at(row);
    return d ? QVariant::fromValue(*d) : QVariant();
}

void DocumentRowsViewModel::open(int row)
{
    if (const std::optional<ChurchDocument> d = at(row))
        openDocument(m_context, pageContext(), *d);
}

void DocumentRowsViewModel::edit(int row)
{
    const std::optional<ChurchDocument> d = at(row);
    // The right is checked again here, whatever the page shows. No member is passed on, as the
    // document carries its own member id.
    if (!d || !canEdit())
        return;
    ErrorReporter::detached(discardSheet(showDocumentSheet(m_context, *d, std::nullopt)));
}

void DocumentRowsViewModel::remove(int row)
{
    // The row becomes a document before the confirmation, so a list that reloads meanwhile cannot
    // change which one is deleted.
    if (const std::optional<ChurchDocument> d = at(row))
        ErrorReporter::detached(discard(removeDocument(*d)));
}

QCoro::Task<bool> DocumentRowsViewModel::removeDocument(ChurchDocument document)
{
    // Checked here rather than in remove(), so direct callers are covered too.
    if (!canDelete())
        co_return false;
    // The action copies the getter and the document, so it does not read this object when it runs;
    // the repository is fetched only then.
    std::function<std::shared_ptr<ChurchRepository>()> repository = m_context.repository;
    RecordAction action = [repository, document] { return deleteDocumentOn(repository(), document); };
    co_return co_await deleteWithConfirm(m_context.deleteFlow, this, DocumentText::deleteTitle, documentDeleteMessage(document), std::move(action),
                                         DocumentText::deleted);
}
