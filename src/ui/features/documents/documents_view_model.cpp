/*
 * Drives the documents screen from a context that may come after construction. start() does
 * nothing until that context is complete, then subscribes to the lookups and the rights and calls
 * follow(). From then on each filter change passes through follow(), which watches the provider
 * for key() and emits changed(), while current() finds the same provider for reading, retrying and
 * refreshing. Filters chosen before the context arrives are kept in their fields and used by the
 * first follow().
 */
#include "ui/features/documents/documents_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/utils/fmt.h"
#include "core/utils/guarded_task.h"
#include "ui/features/documents/document_sheet.h"

DocumentsViewModel::DocumentsViewModel(QObject* parent) : DocumentRowsViewModel(true, parent) {}

DocumentsViewModel::DocumentsViewModel(ContentContext context, QObject* parent) : DocumentRowsViewModel(true, parent)
{
    // The context is a member of the base class, so it is assigned in the body. The call to
    // start() that follows reaches this class's version, because the base part is already built.
    m_context = std::move(context);
    start();
}

void DocumentsViewModel::start()
{
    if (!m_context.isComplete())
        return;
    // The base class's own setup runs before the subscriptions added here.
    DocumentRowsViewModel::start();
    m_lookups = m_context.lookups->watch([this](const AsyncValue<Lookups>&) { Q_EMIT changed(); });
    m_context.lookups->read();
    // Gaining or losing a right runs follow() again, so access is decided afresh without reopening
    // the screen.
    connect(m_context.rights, &RecordRights::changed, this, &DocumentsViewModel::follow);
    follow();
}

DocumentsKey DocumentsViewModel::key() const
{
    // The provider is found by this key, so a new filter has to be part of it, or changing that
    // filter would show the same rows.
    return DocumentsKey{.category = m_category, .memberId = std::nullopt, .scope = m_scope,
                        .search = m_search.key()};
}

void DocumentsViewModel::follow()
{
    // Completeness is tested before the right, so the providers are not touched while the context
    // is missing.
    if (m_context.isComplete() && canRead())
        m_watches.watch(m_context.providers->documentsProvider, key(), [this] { Q_EMIT changed(); });
    Q_EMIT changed();
}

AsyncProvider<QList<ChurchDocument>>* DocumentsViewModel::current() const
{
    if (!m_context.isComplete() || !canRead())
        return nullptr;
    return &m_context.providers->documentsProvider(key());
}

QVariantList DocumentsViewModel::scopeSegments() const
{
    const auto segment = [](const QString& label, const QString& key) { return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("key"), key}}; };
    // The keys are the values that chooseScope() stores and categoryFitsScope() compares, so
    // labels can change freely but keys cannot.
    return {segment(QStringLiteral("All"), DocumentScope::all), segment(QStringLiteral("Church"), DocumentScope::church),
            segment(QStringLiteral("Members"), DocumentScope::members)};
}

QVariantList DocumentsViewModel::categoryChips() const
{
    QVariantList out{QVariantMap{{QStringLiteral("label"), DocumentText::allCategories}, {QStringLiteral("key"), QVariant()}, {QStringLiteral("selected"), !m_category}}};
    // The lookups pointer is still null before the context is set, and the chips can be read that
    // early.
    if (!m_context.lookups || !m_context.lookups->state().hasValue())
        return out;
    for (const DocumentCategoryItem& c : m_context.lookups->state().value().documentCategories) {
        if (categoryFitsScope(c, m_scope))
            out.append(QVariantMap{{QStringLiteral("label"), Fmt::title(c.name)}, {QStringLiteral("key"), c.code}, {QStringLiteral("selected"), m_category == c.code}});
    }
    return out;
}

void DocumentsViewModel::submitSearch(const QString& text)
{
    // A new watch is made only when the search object answers true; otherwise the rows stay as
    // they are.
    if (m_search.submit(text))
        follow();
}

void DocumentsViewModel::searchEdited(const QString& text)
{
    if (m_search.edited(text))
        follow();
}

void DocumentsViewModel::chooseScope(const QString& scope)
{
    // The chosen category stays the filter even when its chip is hidden under the scope.
    m_scope = scope;
    follow();
}

void DocumentsViewModel::chooseCategory(const QVariant& code)
{
    // The null key of "All categories" arrives here and becomes an empty optional, which lifts the
    // filter.
    m_category = code.isValid() && !code.isNull() ? std::optional<QString>(code.toString()) : std::nullopt;
    follow();
}

void DocumentsViewModel::retry()
{
    // Does nothing while the context is incomplete or reading is not allowed.
    if (AsyncProvider<QList<ChurchDocument>>* p = current())
        p->invalidate();
}

void DocumentsViewModel::refresh()
{
    refreshList(this, current(), m_refreshing, [this] { Q_EMIT changed(); });
}

void DocumentsViewModel::upload()
{
    // The sheet runs detached and its answer is dropped, so this call returns without waiting for
    // the upload.
    if (canCreate())
        ErrorReporter::detached(discardSheet(showDocumentSheet(m_context, std::nullopt, std::nullopt)));
}
