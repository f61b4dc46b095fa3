/*
 * Holds the choices for adding one member, with an optional role, to a group fixed at
 * construction. The role choices come from the base's lookups, and storing a member or role emits
 * fieldsChanged so bound values are read again. The action passes copies of the current choices to
 * a separate coroutine, which calls the repository.
 */
#include "ui/features/shared/quick_forms/group_member_form_view_model.h"

#include "core/utils/fmt.h"
#include "data/repositories/church_repository.h"
#include "ui/features/shared/quick_forms/quick_form_values.h"

namespace {

// Parameters are taken by value so the coroutine frame owns them until the repository call ends,
// even if the form is deleted meanwhile.
QCoro::Task<void> addMember(std::shared_ptr<ChurchRepository> repository, ChurchGroup group, MemberSummary member, std::optional<LookupItem> role)
{
    co_await repository->addGroupMember(group, member, role);
}

}  // namespace

GroupMemberFormViewModel::GroupMemberFormViewModel(FormContext context, ChurchGroup group, QObject* parent)
    : FormShellViewModel(std::move(context), parent), m_group(std::move(group))
{
    setTexts(QStringLiteral("Add to ") + Fmt::title(m_group.name), QStringLiteral("Add member"), QStringLiteral("Member added to the group"));
    watchLookups();
}

QString GroupMemberFormViewModel::memberText() const
{
    return QuickFormValues::memberText(m_member);
}

QVariantList GroupMemberFormViewModel::roleChoices() const
{
    return lookups() ? choicesOf(lookups()->groupRoles) : QVariantList();
}

void GroupMemberFormViewModel::pickMember()
{
    // The qualified name is needed: this class's own pickMember hides the base's version that
    // takes a callback.
    FormShellViewModel::pickMember([this](const MemberSummary& member) { setMember(member); });
}

void GroupMemberFormViewModel::setMember(const MemberSummary& member)
{
    // The message of the last submit stays until the next one.
    m_member = member;
    Q_EMIT fieldsChanged();
}

void GroupMemberFormViewModel::chooseRole(const QVariant& key)
{
    if (!lookups())
        return;
    m_role = itemOf(lookups()->groupRoles, key);
    Q_EMIT fieldsChanged();
}

QVariantMap GroupMemberFormViewModel::fieldMessages() const
{
    QVariantMap messages;
    if (!m_member)
        messages.insert(QStringLiteral("member"), memberMessage);
    return messages;
}

QCoro::Task<void> GroupMemberFormViewModel::action(std::shared_ptr<ChurchRepository> repository)
{
    // A missing member is reported by fieldMessages; here value_or turns it into an empty
    // MemberSummary.
    return addMember(std::move(repository), m_group, m_member.value_or(MemberSummary{}), m_role);
}
