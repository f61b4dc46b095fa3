/*
 * Feeds the list of documents for a chosen scope, category and search. Each filter change updates
 * its field and calls follow(), which watches the provider for the current key() and emits
 * changed(). The list itself is not stored here: current() looks the provider up again by the same
 * key, so the rows and the watch agree. The services have to be ready at construction, since the
 * subscriptions are made only there.
 */
#include "ui/features/documents/documents_list_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/utils/fmt.h"
#include "core/utils/guarded_task.h"
#include "ui/features/documents/document_sheet.h"

DocumentsListModel::DocumentsListModel(QObject* parent) : DocumentsListModel(ContentServices::fromScope(), parent) {}

DocumentsListModel::DocumentsListModel(ContentServices services, QObject* parent) : DocumentRowsModel(std::move(services), true, parent)
{
    if (!m_services.isReady())
        return;
    // The category names for the chips come from the lookups. The watch is set before read(), so
    // the arriving result is announced.
    m_lookups = m_services.lookups->watch([this](const AsyncValue<Lookups>&) { Q_EMIT changed(); });
    m_services.lookups->read();
    // A right that is granted later starts the first watch through this connection.
    connect(m_services.rights, &RecordRights::changed, this, &DocumentsListModel::follow);
    follow();
}

DocumentsKey DocumentsListModel::key() const
{
    // Without a member id the key is not tied to one member; scope, category and search do the
    // narrowing.
    return DocumentsKey{.category = m_category, .memberId = std::nullopt, .scope = m_scope,
                        .search = m_search.key()};
}

void DocumentsListModel::follow()
{
    if (m_services.isReady() && canRead())
        m_watches.watch(m_services.providers->documentsProvider, key(), [this] { Q_EMIT changed(); });
    // Emitted even when nothing may be read, so that the view drops to its state without access.
    Q_EMIT changed();
}

AsyncProvider<QList<ChurchDocument>>* DocumentsListModel::current() const
{
    // Null means not ready or not allowed, and callers must check for it before use.
    if (!m_services.isReady() || !canRead())
        return nullptr;
    return &m_services.providers->documentsProvider(key());
}

QVariantList DocumentsListModel::scopeSegments() const
{
    const auto segment = [](const QString& label, const QString& key) { return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("key"), key}}; };
    return {segment(QStringLiteral("All"), DocumentScope::all), segment(QStringLiteral("Church"), DocumentScope::church),
            segment(QStringLiteral("Members"), DocumentScope::members)};
}

QVariantList DocumentsListModel::categoryChips() const
{
    // The null key of the first chip is what chooseCategory() later takes as "no filter".
    QVariantList out{QVariantMap{{QStringLiteral("label"), DocumentText::allCategories}, {QStringLiteral("key"), QVariant()}, {QStringLiteral("selected"), !m_category}}};
    // Until the lookups are in, "All categories" stands alone.
    if (!m_services.lookups || !m_services.lookups->state().hasValue())
        return out;
    for (const DocumentCategoryItem& c : m_services.lookups->state().value().documentCategories) {
        // With no category chosen the empty optional equals no code, so only the first chip is
        // selected.
        if (categoryFitsScope(c, m_scope))
            out.append(QVariantMap{{QStringLiteral("label"), Fmt::title(c.name)}, {QStringLiteral("key"), c.code}, {QStringLiteral("selected"), m_category == c.code}});
    }
    return out;
}

void DocumentsListModel::submitSearch(const QString& text)
{
    if (m_search.submit(text))
        follow();
}

void DocumentsListModel::searchEdited(const QString& text)
{
    if (m_search.edited(text))
        follow();
}

void DocumentsListModel::chooseScope(const QString& scope)
{
    // The chosen category stays the filter even when its chip is hidden under the scope.
    m_scope = scope;
    follow();
}

void DocumentsListModel::chooseCategory(const QVariant& code)
{
    // An invalid or null variant clears the filter; anything else is kept as its text.
    m_category = code.isValid() && !code.isNull() ? std::optional<QString>(code.toString()) : std::nullopt;
    follow();
}

void DocumentsListModel::retry()
{
    if (AsyncProvider<QList<ChurchDocument>>* p = current())
        p->invalidate();
}

void DocumentsListModel::refresh()
{
    refreshList(this, current(), m_refreshing, [this] { Q_EMIT changed(); });
}

void DocumentsListModel::upload()
{
    // The right is checked again here, whatever the view offers. Both empty arguments mean a new
    // document with no member set beforehand.
    if (canCreate())
        ErrorReporter::detached(discardSheet(showDocumentSheet(m_services, std::nullopt, std::nullopt)));
}
