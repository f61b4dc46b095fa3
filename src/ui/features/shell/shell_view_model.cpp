/*
 * Works out which branches the signed-in user may open and where the current one sits among them.
 * A change of rights or branch in the router leads to refresh, which recomputes both values and
 * signals the ones that differ. choose goes the other way: it asks the router to move and leaves
 * the selection to the router's signal. Branch numbers are fixed while positions shift with the
 * rights, so m_visible translates between the two.
 */
#include "ui/features/shell/shell_view_model.h"

#include "core/platform/haptics.h"

ShellViewModel::ShellViewModel(QObject* parent) : QObject(parent)
{
    // Gives the bar a list before a router arrives; refresh falls back on the same default rights.
    m_visible = visibleBranches(Permissions{});
}

const QList<ShellDestination>& ShellViewModel::allDestinations()
{
    // An entry's index must equal its branch number, because destinations and tourSteps look
    // entries up by branch.
    static const QList<ShellDestination> all = {
        {0, "Home", "dashboard", "dashboard", QString::fromUtf8("Your church at a glance: this month\u2019s giving, members and what is coming up.")},
        {1, "Members", "people_outline", "people", "Members and families with their details. Search, add and keep records up to date."},
        {2, "Giving", "volunteer_activism", "volunteer_activism",
         "Tithes, offerings, pledges and other giving: record contributions and see the totals."},
        {3, "Community", "groups", "groups", "Groups, ministries, events and sermons."},
        {4, "Profile", "person_outline", "person", "Your account, password and settings. You can replay this tour from here."},
    };
    return all;
}

QList<int> ShellViewModel::visibleBranches(const Permissions& permissions)
{
    // With giving allowed but members not, the result is 0, 2, 3, 4, which puts branch 2 at
    // position 1.
    QList<int> out{0};
    if (permissions.canViewMembers)
        out.append(1);
    if (permissions.canViewGiving)
        out.append(2);
    out.append(3);
    out.append(4);
    return out;
}

int ShellViewModel::positionOf(const QList<int>& visible, int branch)
{
    const qsizetype at = visible.indexOf(branch);
    return at < 0 ? 0 : int(at);
}

void ShellViewModel::setRouter(Router* router)
{
    if (router == m_router)
        return;
    // Cuts the old router off completely, so its later changes cannot refresh this object.
    if (m_router)
        disconnect(m_router, nullptr, this, nullptr);
    m_router = router;
    if (m_router) {
        connect(m_router, &Router::authChanged, this, &ShellViewModel::refresh);
        connect(m_router, &Router::currentBranchChanged, this, &ShellViewModel::refresh);
    }
    Q_EMIT routerChanged();
    // The new router may already have a user and a branch, so they are read now instead of at its
    // next signal.
    refresh();
}

void ShellViewModel::setContextHolder(ShellContextHolder* holder)
{
    if (!holder || m_holder)
        return;
    m_holder = holder;
    setRouter(holder->context().router);
}

QVariantList ShellViewModel::destinations() const
{
    QVariantList out;
    for (int branch : m_visible) {
        const ShellDestination& d = allDestinations()[branch];
        out.append(QVariantMap{{"branch", d.branch},
                               {"label", d.label},
                               {"icon", d.icon},
                               {"selectedIcon", d.selectedIcon},
                               {"tourText", d.tourText}});
    }
    return out;
}

int ShellViewModel::selectedPosition() const
{
    return m_selected;
}

void ShellViewModel::choose(int position)
{
    // Checked before the click, so a position outside the current list does nothing at all.
    if (position < 0 || position >= m_visible.size())
        return;
    Haptics::selectionClick();
    if (m_router)
        m_router->goBranch(m_visible[position]);
}

QVariantList ShellViewModel::tourSteps(QObject* target) const
{
    QVariantList out;
    const int count = int(m_visible.size());
    for (int position = 0; position < count; ++position) {
        const ShellDestination& d = allDestinations()[m_visible[position]];
        // "index" counts visible positions, not branches: with four destinations shown the steps
        // run from 0 to 3 and "count" is 4.
        out.append(QVariantMap{{"title", d.label},
                               {"body", d.tourText},
                               {"icon", d.selectedIcon},
                               {"target", QVariant::fromValue(target)},
                               {"index", position},
                               {"count", count}});
    }
    return out;
}

void ShellViewModel::refresh()
{
    const QList<int> visible = visibleBranches(m_router ? m_router->auth().permissions : Permissions{});
    const int selected = positionOf(visible, m_router ? m_router->currentBranch() : 0);
    // The position can change while the branch stays: on branch 3 with 0, 3, 4 visible it is 1,
    // and once members are allowed it becomes 2, so both signals go out.
    if (visible != m_visible) {
        m_visible = visible;
        Q_EMIT destinationsChanged();
    }
    if (selected != m_selected) {
        m_selected = selected;
        Q_EMIT selectedPositionChanged();
    }
}
