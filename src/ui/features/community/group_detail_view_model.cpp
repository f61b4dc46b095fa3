/*
 * Drives a group's page: its title, its member rows and the actions on the group. The route gives
 * only an id and a name; the members come from a provider chosen by the id, and the full group
 * record is looked up in the groups list when an action needs it. start() has to wait for the
 * context and, under QML, for the component to be complete; started() then subscribes and fills
 * the rows. Each group action checks its right, finds the group through withGroup() and opens a
 * sheet or the delete flow, with lookup and sheet errors shown as toasts.
 */
#include "ui/features/community/group_detail_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "ui/theme/app_colors.h"
#include "core/utils/fmt.h"
#include "core/utils/guarded_task.h"
#include "data/repositories/church_repository.h"
#include "ui/features/shared/crud/desktop.h"
#include "ui/routing/routes.h"

#include <stdexcept>

GroupDetailViewModel::GroupDetailViewModel(QObject* parent) : ScreenViewModel(parent) {}

GroupDetailViewModel::GroupDetailViewModel(CommunityContext context, qint64 id, QString name, QObject* parent)
    : ScreenViewModel(std::move(context), parent), m_id(id), m_name(std::move(name))
{
}

// Takes the first usable holder and ignores the rest. While QML is still building the page the
// start is left to componentComplete(), so the id and name are set before the members are read.
void GroupDetailViewModel::setContextHolder(CommunityContextHolder* holder)
{
    if (!holder || m_holder || !takeContext(holder->context()))
        return;
    m_holder = holder;
    if (!m_building)
        start();
}

void GroupDetailViewModel::componentComplete()
{
    // Cleared before start(), so that a holder arriving later starts the screen by itself.
    m_building = false;
    start();
}

void GroupDetailViewModel::started()
{
    // One handler for two sources: adding a member depends on the permissions, editing and
    // deleting on the record rights.
    const auto rights = [this] { Q_EMIT rightsChanged(); };
    m_permissions = m_context.permissions->watch([rights](const Permissions&) { rights(); });
    connect(m_context.rights, &RecordRights::changed, this, rights);
    watchMembers();
    Q_EMIT rightsChanged();
}

// Moves the page to the provider of the current id. It runs at the start and again whenever the id
// changes on a started page.
void GroupDetailViewModel::watchMembers()
{
    // The old subscription goes first, so the former group's provider can no longer fill the rows.
    m_watch.reset();
    m_members = nullptr;
    if (m_context.groupMembers) {
        m_members = &m_context.groupMembers(m_id);
        m_watch = m_members->watch([this](const auto&) { showMembers(); });
    }
    // Shows what the new provider already holds, or clears the former group's rows when it has
    // nothing yet.
    showMembers();
}

void GroupDetailViewModel::setGroupId(qint64 id)
{
    if (id == m_id)
        return;
    m_id = id;
    Q_EMIT routeChanged();
    // Before the start there is no provider to swap; the stored id is picked up by started().
    if (m_members)
        watchMembers();
}

void GroupDetailViewModel::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT routeChanged();
}

QString GroupDetailViewModel::title() const
{
    return Fmt::title(m_name);
}

QColor GroupDetailViewModel::tint() const
{
    // Uses the raw name, as the group's card does; the title-cased one could give another colour.
    return AppColors::forLabel(m_name);
}

bool GroupDetailViewModel::showAddMember() const
{
    // The context pointers are null until a context is taken, so this and the two rights below
    // read as false until then.
    return m_context.permissions && m_context.permissions->read().canEditMembers;
}

bool GroupDetailViewModel::canEdit() const
{
    return m_context.rights && m_context.rights->can(QStringLiteral("groups"), QStringLiteral("write"));
}

bool GroupDetailViewModel::canDelete() const
{
    return m_context.rights && m_context.rights->can(QStringLiteral("groups"), QStringLiteral("delete"));
}

const QList<GroupMember>* GroupDetailViewModel::memberList() const
{
    if (!m_members || !m_members->state().hasValue())
        return nullptr;
    return &m_members->state().value();
}

ScreenViewModel::State GroupDetailViewModel::state() const
{
    if (!m_members)
        return State::Loading;
    const QList<GroupMember>* list = memberList();
    // A list in hand goes before the load state, so a refresh does not hide the members already
    // shown.
    return list ? (list->isEmpty() ? State::Empty : State::Data) : loadStateOf(m_members->state());
}

QString GroupDetailViewModel::errorText() const
{
    return m_members ? m_members->state().errorText() : QString();
}

QString GroupDetailViewModel::countText() const
{
    const QList<GroupMember>* list = memberList();
    // Empty while loading as well as for a group without members, so no count of zero is shown.
    return list && !list->isEmpty() ? QStringLiteral("%1 members").arg(list->size()) : QString();
}

void GroupDetailViewModel::showMembers()
{
    QList<QVariantMap> out;
    if (const QList<GroupMember>* list = memberList()) {
        for (const GroupMember& m : *list) {
            // The plain "MEMBER" role is left blank and other roles are title-cased. The
            // comparison is exact, so "Member" would be shown.
            const QString role = m.role.value_or(QString());
            out.append(entry({{QStringLiteral("memberId"), m.memberId},
                              {QStringLiteral("name"), Fmt::title(m.fullName)},
                              {QStringLiteral("avatarName"), m.fullName},
                              {QStringLiteral("since"), QStringLiteral("Since ") + Fmt::date(m.joinedOn)},
                              {QStringLiteral("role"), role.isEmpty() || role == QLatin1String("MEMBER") ? QString() : Fmt::title(role)},
                              {QStringLiteral("canCall"), phoneLink(QStringLiteral("tel"), m.phone).has_value()}}));
        }
    }
    // The rows are replaced before the signal, so listeners find the state and the rows in step.
    // Without a list the rows become empty.
    m_rows->setRows(out);
    Q_EMIT membersChanged();
}

void GroupDetailViewModel::retry()
{
    if (m_members)
        m_members->invalidate();
}

void GroupDetailViewModel::openMember(int index)
{
    const QList<GroupMember>* list = memberList();
    if (list && index >= 0 && index < list->size() && m_context.navigation.push)
        m_context.navigation.push(Routes::member(list->at(index).memberId));
}

void GroupDetailViewModel::call(int index)
{
    const QList<GroupMember>* list = memberList();
    if (!list || index < 0 || index >= list->size() || !m_context.desktop)
        return;
    // Builds the link the same way as the row's "canCall" flag, so a row without that flag has
    // nothing to open here.
    if (const std::optional<QUrl> link = phoneLink(QStringLiteral("tel"), list->at(index).phone))
        m_context.desktop->openUrl(*link);
}

// Waits for the groups list, then runs the next step with the record whose id matches. With no
// groups provider or no match it ends quietly. The step is captured by value because it runs after
// this function has returned.
QCoro::Task<void> GroupDetailViewModel::withGroup(std::function<QCoro::Task<void>(ChurchGroup)> next)
{
    if (!m_context.groups)
        return noNextStep();
    return runGuarded(
        this, [groups = m_context.groups] { return groups->future(); },
        [this, next](QList<ChurchGroup> list) {
            for (const ChurchGroup& group : list) {
                if (group.id == m_id)
                    return next(group);
            }
            return noNextStep();
        },
        [this](const QString& error) { toastError(error); });
}

// Borrows the toast of the delete flow; when none is set, the error is not shown.
void GroupDetailViewModel::toastError(const QString& error) const
{
    if (m_context.deleteFlow.toast)
        m_context.deleteFlow.toast(error, true);
}

void GroupDetailViewModel::addMember()
{
    ErrorReporter::detached(runAddMember());
}

void GroupDetailViewModel::editGroup()
{
    ErrorReporter::detached(runEditGroup());
}

void GroupDetailViewModel::deleteGroup()
{
    ErrorReporter::detached(runDeleteGroup());
}

QCoro::Task<void> GroupDetailViewModel::runAddMember()
{
    // Checked here and not only in the page, so a call made without the right opens nothing.
    if (!showAddMember())
        co_return;
    QCoro::Task<void> run = openOnGroup(m_context.sheets.addGroupMemberSheet);
    co_await std::move(run);
}

QCoro::Task<void> GroupDetailViewModel::runEditGroup()
{
    if (!canEdit())
        co_return;
    QCoro::Task<void> run = openOnGroup(m_context.sheets.groupSheet);
    co_await std::move(run);
}

// Shared by the add-member and edit sheets. The opener is copied into the step since the list may
// arrive later, and an unset opener ends without a message.
QCoro::Task<void> GroupDetailViewModel::openOnGroup(std::function<QCoro::Task<std::optional<bool>>(ChurchGroup)> open)
{
    return withGroup([this, open](ChurchGroup group) {
        if (!open)
            return noNextStep();
        // Guarded separately from the lookup, so an error from the sheet itself is toasted too.
        // The sheet's answer is not used.
        return runGuarded(
            this, [open, group] { return open(group); }, [](std::optional<bool>) {}, [this](const QString& error) { toastError(error); });
    });
}

QCoro::Task<void> GroupDetailViewModel::runDeleteGroup()
{
    if (!canDelete() || !m_context.repository)
        co_return;
    QCoro::Task<void> run = withGroup([this](ChurchGroup group) {
        const QString title = QStringLiteral("Delete %1?").arg(Fmt::title(group.name));
        const QString message =
            QStringLiteral("The group and its %1 membership(s) will be deleted. The members themselves stay.").arg(group.memberCount);
        // The action holds its own copy of the group and asks for the repository only when it
        // runs.
        RecordAction action = [repository = m_context.repository, group]() -> QCoro::Task<void> {
            const std::shared_ptr<ChurchRepository> repo = repository();
            co_await repo->deleteGroup(group);
        };
        // Passes navigation.pop along, which deleting a service does not, because this page shows
        // the very record that is being deleted.
        QCoro::Task<bool> deleting = deleteWithConfirm(m_context.deleteFlow, this, title, message, std::move(action), QStringLiteral("Group deleted"),
                                                       m_context.navigation.pop);
        // Drops the bool to fit withGroup()'s void step; the task is a parameter so that the
        // coroutine owns it.
        return [](QCoro::Task<bool> task) -> QCoro::Task<void> { co_await std::move(task); }(std::move(deleting));
    });
    co_await std::move(run);
}
