/*
 * Turns the group sheet's fields into a create or an update on the repository. An edited group's
 * type is matched by name when the code lists arrive, while its leader is known only by name and
 * is kept until changeLeader() is called. From then on the leader is whichever member the picker
 * delivers, or none. Once the base class has found no messages, action() snapshots the fields with
 * request() and passes them to saveGroup().
 */
#include "ui/features/shared/quick_forms/group_form_view_model.h"

#include "core/utils/fmt.h"
#include "data/repositories/church_repository.h"
#include "ui/features/shared/quick_forms/quick_form_values.h"
#include "ui/features/shared/form_widgets/required_field.h"

namespace {

// Owns copies of its arguments, since the save may outlast both the call to action() and the form
// itself.
QCoro::Task<void> saveGroup(std::shared_ptr<ChurchRepository> repository, std::optional<ChurchGroup> group, NewGroup request)
{
    if (group)
        co_await repository->updateGroup(*group, request);
    else
        co_await repository->createGroup(request);
}

}  // namespace

GroupFormViewModel::GroupFormViewModel(FormContext context, std::optional<ChurchGroup> group, QObject* parent)
    : FormShellViewModel(std::move(context), parent), m_group(std::move(group))
{
    if (m_group) {
        setTexts(QStringLiteral("Edit group"), QStringLiteral("Save changes"), QStringLiteral("Group updated"));
        m_name = Fmt::title(m_group->name);
        // A missing value and an empty one look the same from here on, because request() sends the
        // text.
        m_meetingDay = m_group->meetingDay.value_or(QString());
        m_meetingTime = m_group->meetingTime.value_or(QString());
        m_meetingLocation = m_group->meetingLocation.value_or(QString());
        m_keepLeader = m_group->leader.has_value();
    } else {
        setTexts(QStringLiteral("New group"), QStringLiteral("Create group"), QStringLiteral("Group created"));
    }
    // Must follow the setup above, as applyLookups() may run inside this call.
    watchLookups();
}

// Serves the four text setters. Setting the same text twice emits once, so a QML field that writes
// back what it has just read does not start another round of updates.
void GroupFormViewModel::setText(QString& field, const QString& value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT fieldsChanged();
}

QVariantList GroupFormViewModel::typeChoices() const
{
    return lookups() ? choicesOf(lookups()->groupTypes) : QVariantList();
}

QString GroupFormViewModel::keptLeaderName() const
{
    // Reads the group as it was opened, so the name stays the same after changeLeader(), as its
    // CONSTANT property requires.
    return m_group && m_group->leader ? Fmt::title(*m_group->leader) : QString();
}

QString GroupFormViewModel::leaderText() const
{
    return QuickFormValues::memberText(m_leader);
}

void GroupFormViewModel::applyLookups(const std::optional<Lookups>& loaded)
{
    // The edited group's type by name, until one is chosen.
    if (loaded && m_group && !m_type) {
        // With no type of that name m_type stays empty, and the user has to choose one before
        // saving.
        m_type = Lookups::named(loaded->groupTypes, m_group->type);
        if (m_type)
            Q_EMIT fieldsChanged();
    }
}

void GroupFormViewModel::chooseType(const QVariant& key)
{
    if (!lookups())
        return;
    // An unknown or empty key clears the type, which fieldMessages() then reports.
    m_type = itemOf(lookups()->groupTypes, key);
    Q_EMIT fieldsChanged();
}

void GroupFormViewModel::changeLeader()
{
    // Goes one way: no method turns the flag back on. Saving right after this, before a member is
    // picked, sends a request with keepLeader false and no leader.
    if (!m_keepLeader)
        return;
    m_keepLeader = false;
    Q_EMIT fieldsChanged();
}

void GroupFormViewModel::pickLeader()
{
    pickMember([this](const MemberSummary& member) { setLeader(member); });
}

void GroupFormViewModel::setLeader(const MemberSummary& member)
{
    m_leader = member;
    Q_EMIT fieldsChanged();
}

// Only name and type are required; a group may be saved without a leader or any meeting details.
QVariantMap GroupFormViewModel::fieldMessages() const
{
    QVariantMap messages;
    if (const auto message = requiredField(nameMessage)(m_name))
        messages.insert(QStringLiteral("name"), *message);
    if (!m_type)
        messages.insert(QStringLiteral("type"), typeMessage);
    return messages;
}

NewGroup GroupFormViewModel::request() const
{
    NewGroup request;
    // Tells the repository whether the old leader stays, as an empty request.leader alone could
    // mean either "unchanged" or "none".
    request.keepLeader = m_keepLeader;
    request.name = m_name.trimmed();
    request.groupType = m_type.value_or(LookupItem{});
    // Not editable in this form, so the old description is passed through to keep the update from
    // carrying none.
    request.description = m_group ? m_group->description : std::nullopt;
    request.leader = m_leader;
    request.meetingDay = m_meetingDay;
    request.meetingTime = m_meetingTime;
    request.meetingLocation = m_meetingLocation;
    return request;
}

QCoro::Task<void> GroupFormViewModel::action(std::shared_ptr<ChurchRepository> repository)
{
    return saveGroup(std::move(repository), m_group, request());
}
