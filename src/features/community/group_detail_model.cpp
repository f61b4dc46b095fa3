/*
 * Backs the page of one group: it watches the member list, turns it into rows and load states, and
 * runs the add, edit and delete actions. started() subscribes to permissions, record rights and
 * members, and each change is passed on as a signal after which the getters read the current state
 * again. The three actions share one pattern: check the right, fetch the full group through
 * findGroup(), then open a sheet or the delete dialog. The page can close during any await, so
 * they hold a QPointer to the model and test it before touching it again.
 */
#include "features/community/group_detail_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/theme/app_colors.h"
#include "core/utils/fmt.h"
#include "data/repositories/church_repository.h"
#include "features/shared/crud/desktop.h"
#include "routing/routes.h"

#include <QPointer>

#include <stdexcept>

GroupDetailModel::GroupDetailModel(QObject* parent) : ScreenModel(parent) {}

GroupDetailModel::GroupDetailModel(ScreenContext context, qint64 id, QString name, QObject* parent)
    : ScreenModel(std::move(context), parent), m_id(id), m_name(std::move(name))
{
}

void GroupDetailModel::started()
{
    // Both sources feed one signal: permissions decide showAddMember(), record rights decide
    // canEdit() and canDelete().
    const auto rights = [this] { Q_EMIT rightsChanged(); };
    m_permissions = m_context.permissions->watch([rights](const Permissions&) { rights(); });
    connect(m_context.rights, &RecordRights::changed, this, rights);
    watchMembers();
    Q_EMIT rightsChanged();
}

void GroupDetailModel::watchMembers()
{
    // The old subscription goes first, so changes in the previous group's list no longer reach
    // this page. Without a member source m_members stays null, which state() reports as loading.
    m_watch.reset();
    m_members = nullptr;
    if (m_context.groupMembers) {
        m_members = &m_context.groupMembers(m_id);
        m_watch = m_members->watch([this](const auto&) { Q_EMIT membersChanged(); });
    }
    Q_EMIT membersChanged();
}

void GroupDetailModel::setGroupId(qint64 id)
{
    if (id == m_id)
        return;
    m_id = id;
    Q_EMIT routeChanged();
    // Before started() has set up a watch the new id is only stored, and started() then watches
    // the right group.
    if (m_members)
        watchMembers();
}

void GroupDetailModel::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT routeChanged();
}

QString GroupDetailModel::title() const
{
    return Fmt::title(m_name);
}

QColor GroupDetailModel::tint() const
{
    return AppColors::forLabel(m_name);
}

bool GroupDetailModel::showAddMember() const
{
    // The context may hold no permissions, as when the model is built by its default constructor;
    // then the action is hidden.
    return m_context.permissions && m_context.permissions->read().canEditMembers;
}

bool GroupDetailModel::canEdit() const
{
    return m_context.rights && m_context.rights->can(QStringLiteral("groups"), QStringLiteral("write"));
}

bool GroupDetailModel::canDelete() const
{
    return m_context.rights && m_context.rights->can(QStringLiteral("groups"), QStringLiteral("delete"));
}

const QList<GroupMember>* GroupDetailModel::memberList() const
{
    // The result points into the provider's state, so callers use it at once and must not keep it
    // across a co_await.
    if (!m_members || !m_members->state().hasValue())
        return nullptr;
    return &m_members->state().value();
}

QString GroupDetailModel::state() const
{
    if (!m_members)
        return LoadState::loading;
    const QList<GroupMember>* list = memberList();
    // A held list wins over the provider's own load state: 0 members gives empty, 3 give data, and
    // only without a list does loadStateOf() decide.
    return list ? (list->isEmpty() ? LoadState::empty : LoadState::data) : loadStateOf(m_members->state());
}

QString GroupDetailModel::errorText() const
{
    return m_members ? m_members->state().errorText() : QString();
}

QString GroupDetailModel::countText() const
{
    const QList<GroupMember>* list = memberList();
    return list && !list->isEmpty() ? QStringLiteral("%1 members").arg(list->size()) : QString();
}

QVariantList GroupDetailModel::members() const
{
    const QList<GroupMember>* list = memberList();
    if (!list)
        return {};
    QVariantList out;
    for (const GroupMember& m : *list) {
        // A missing role and plain "MEMBER" both give a blank text below, so only special roles
        // are labelled.
        const QString role = m.role.value_or(QString());
        out.append(entry({{QStringLiteral("memberId"), m.memberId},
                          {QStringLiteral("name"), Fmt::title(m.fullName)},
                          {QStringLiteral("avatarName"), m.fullName},
                          {QStringLiteral("since"), QStringLiteral("Since ") + Fmt::date(m.joinedOn)},
                          {QStringLiteral("role"), role.isEmpty() || role == QLatin1String("MEMBER") ? QString() : Fmt::title(role)},
                          {QStringLiteral("canCall"), phoneLink(QStringLiteral("tel"), m.phone).has_value()}}));
    }
    return out;
}

void GroupDetailModel::retry()
{
    if (m_members)
        m_members->invalidate();
}

void GroupDetailModel::openMember(int index)
{
    const QList<GroupMember>* list = memberList();
    // The index comes from the view and is checked against the list as it is now, which may have
    // shrunk since the row was drawn.
    if (list && index >= 0 && index < list->size() && m_context.navigation.push)
        m_context.navigation.push(Routes::member(list->at(index).memberId));
}

void GroupDetailModel::call(int index)
{
    const QList<GroupMember>* list = memberList();
    if (!list || index < 0 || index >= list->size() || !m_context.desktop)
        return;
    // The same phoneLink() test sets canCall in members(), so a row without a usable number opens
    // nothing here either.
    if (const std::optional<QUrl> link = phoneLink(QStringLiteral("tel"), list->at(index).phone))
        m_context.desktop->openUrl(*link);
}

QCoro::Task<std::optional<ChurchGroup>> GroupDetailModel::findGroup(QPointer<GroupDetailModel> self)
{
    // The model is passed as a QPointer because it may be destroyed while the list loads. What is
    // needed later is copied out before the await.
    if (!self || !self->m_context.groups)
        co_return std::nullopt;
    AsyncProvider<QList<ChurchGroup>>* groups = self->m_context.groups;
    const qint64 id = self->m_id;
    const auto toast = self->m_context.deleteFlow.toast;
    QList<ChurchGroup> list;
    std::optional<QString> failure;
    try {
        list = co_await groups->future();
    } catch (const std::logic_error&) {
        // Programming errors are not shown as a toast; they travel on to the detached task's
        // handler.
        throw;
    } catch (const std::exception& error) {
        failure = describeError(error);
    }
    // Tested before the failure is looked at, so a closed page shows no toast.
    if (!self)
        co_return std::nullopt;
    if (failure) {
        if (toast)
            toast(*failure, true);
        co_return std::nullopt;
    }
    for (const ChurchGroup& group : list) {
        // Compares with the id taken before the await, so a route change meanwhile does not swap
        // the group. A group no longer in the list gives nullopt and the action ends quietly.
        if (group.id == id)
            co_return ChurchGroup(group);
    }
    co_return std::nullopt;
}

void GroupDetailModel::addMember()
{
    ErrorReporter::detached(runAddMember());
}

void GroupDetailModel::editGroup()
{
    ErrorReporter::detached(runEditGroup());
}

void GroupDetailModel::deleteGroup()
{
    ErrorReporter::detached(runDeleteGroup());
}

QCoro::Task<void> GroupDetailModel::runAddMember()
{
    QPointer<GroupDetailModel> self(this);
    // The right is tested again here and not just in the view, because it may have changed since
    // the button was drawn.
    if (!showAddMember())
        co_return;
    const std::optional<ChurchGroup> group = co_await findGroup(self);
    if (!group || !self || !self->m_context.sheets.addGroupMemberSheet)
        co_return;
    // A copy in this frame keeps the callable alive while the sheet is open, even if the model
    // goes.
    const auto open = self->m_context.sheets.addGroupMemberSheet;
    // A named task: GCC 12 can destroy a temporary of a co_await expression twice.
    QCoro::Task<std::optional<bool>> sheet = open(*group);
    co_await std::move(sheet);
}

QCoro::Task<void> GroupDetailModel::runEditGroup()
{
    QPointer<GroupDetailModel> self(this);
    if (!canEdit())
        co_return;
    const std::optional<ChurchGroup> group = co_await findGroup(self);
    if (!group || !self || !self->m_context.sheets.groupSheet)
        co_return;
    const auto open = self->m_context.sheets.groupSheet;
    QCoro::Task<std::optional<bool>> sheet = open(group);
    co_await std::move(sheet);
}

QCoro::Task<void> GroupDetailModel::runDeleteGroup()
{
    QPointer<GroupDetailModel> self(this);
    if (!canDelete() || !m_context.repository)
        co_return;
    const std::optional<ChurchGroup> group = co_await findGroup(self);
    if (!group || !self)
        co_return;
    // Flow and pop are copied before the dialog opens, since the model may be gone when it closes.
    const DeleteFlow flow = self->m_context.deleteFlow;
    const std::function<void()> pop = self->m_context.navigation.pop;
    const QString title = QStringLiteral("Delete %1?").arg(Fmt::title(group->name));
    const QString message =
        QStringLiteral("The group and its %1 membership(s) will be deleted. The members themselves stay.").arg(group->memberCount);
    // Captures values instead of the model, so a confirmed deletion runs to its end after the page
    // closes. The repository is asked for only when the action runs, that is after the
    // confirmation.
    RecordAction action = [repository = self->m_context.repository, g = *group]() -> QCoro::Task<void> {
        const std::shared_ptr<ChurchRepository> repo = repository();
        co_await repo->deleteGroup(g);
    };
    const bool deleted = co_await deleteWithConfirm(flow, self.data(), title, message, std::move(action), QStringLiteral("Group deleted"));
    // A declined or failed deletion leaves the page open; a page already gone is not popped a
    // second time.
    if (deleted && self && pop)
        pop();
}
