/*
 * Shows the documents of one member as a section of another page. The member and the context may
 * come in either order; both setMember() and start() end in follow(), which drops the old watch
 * and subscribes to the provider that current() names. current() gives null until the context, a
 * member with a positive id and the right to read are all there, so nothing is loaded before that.
 */
#include "ui/features/documents/member_documents_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "ui/features/documents/document_sheet.h"
// MemberSummary travels in a QVariant here: its metatype is declared once, beside the picker.
#include "ui/features/shared/member_picker/member_picker.h"

MemberDocumentsViewModel::MemberDocumentsViewModel(QObject* parent) : DocumentRowsViewModel(false, parent) {}

MemberDocumentsViewModel::MemberDocumentsViewModel(ContentContext context, QObject* parent) : DocumentRowsViewModel(false, parent)
{
    m_context = std::move(context);
    start();
}

void MemberDocumentsViewModel::start()
{
    // A member set before this point is kept in m_member and picked up by the follow() below.
    if (!m_context.isComplete())
        return;
    DocumentRowsViewModel::start();
    connect(m_context.rights, &RecordRights::changed, this, &MemberDocumentsViewModel::follow);
    // The member may have come first.
    follow();
}

void MemberDocumentsViewModel::setMember(const QVariant& member)
{
    // Kept exactly as given, even when it cannot be read as a member.
    m_memberValue = member;
    // canConvert alone would also accept types that merely convert, so the exact type is required
    // too.
    if (member.canConvert<MemberSummary>() && member.metaType() == QMetaType::fromType<MemberSummary>()) {
        m_member = member.value<MemberSummary>();
    } else if (member.canConvert<QVariantMap>() && !member.toMap().isEmpty()) {
        // QML may pass a plain map. A missing key gives an empty text or the id 0, and current()
        // refuses an id of 0, so an incomplete map loads nothing.
        const QVariantMap map = member.toMap();
        MemberSummary m;
        m.id = map.value(QStringLiteral("id")).toLongLong();
        m.fullName = map.value(QStringLiteral("fullName")).toString();
        m.memberNumber = map.value(QStringLiteral("memberNumber")).toString();
        m_member = m;
    } else {
        // Null, an empty map or any other type clears the member and with it the list.
        m_member.reset();
    }
    Q_EMIT memberChanged();
    follow();
}

void MemberDocumentsViewModel::setMember(const MemberSummary& member)
{
    setMember(QVariant::fromValue(member));
}

void MemberDocumentsViewModel::follow()
{
    // Released first, so that a late result for the previous member no longer emits changed().
    m_watch.reset();
    // Without the right to read documents the section reads nothing at all.
    if (AsyncProvider<QList<ChurchDocument>>* p = current()) {
        m_watch = p->watch([this](const AsyncValue<QList<ChurchDocument>>&) { Q_EMIT changed(); });
        p->read();
    }
    Q_EMIT changed();
}

AsyncProvider<QList<ChurchDocument>>* MemberDocumentsViewModel::current() const
{
    if (!m_context.isComplete() || !m_member || m_member->id <= 0 || !canRead())
        return nullptr;
    // The member's id alone narrows the list; category and search stay empty.
    return &m_context.providers->documentsProvider(
        DocumentsKey{.category = std::nullopt, .memberId = m_member->id, .scope = DocumentScope::members, .search = std::nullopt});
}

QString MemberDocumentsViewModel::emptyText() const
{
    // The hint to upload appears only for those who may do it.
    return canCreate() ? QStringLiteral("No documents yet · upload a baptism certificate, form or letter.") : QStringLiteral("No documents yet.");
}

void MemberDocumentsViewModel::upload()
{
    // The sheet gets the member set beforehand, so without one there is nothing to open.
    if (canCreate() && m_member)
        ErrorReporter::detached(discardSheet(showDocumentSheet(m_context, std::nullopt, m_member)));
}
