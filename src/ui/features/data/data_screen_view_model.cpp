/*
 * Decides what the data screen offers: which imports are open to the user, and whether the church
 * file's cards or an explaining text show. Its answers are computed from the context on each read
 * and nothing is cached, so one signal, changed, is enough to refresh the page. Before a complete
 * context arrives the getters answer false or empty.
 */
#include "ui/features/data/data_screen_view_model.h"

#include "data/auth/auth_controller.h"

DataScreenViewModel::DataScreenViewModel(QObject* parent) : QObject(parent) {}

DataScreenViewModel::DataScreenViewModel(DataContext context, QObject* parent) : QObject(parent), m_context(std::move(context))
{
    start();
}

void DataScreenViewModel::setContextHolder(DataContextHolder* holder)
{
    // The QPointer empties when the holder dies, so a complete context also bars a second start.
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context();
    start();
}

void DataScreenViewModel::start()
{
    if (!m_context.isComplete())
        return;
    // The generic parameter lets one lambda serve three providers with different value types.
    const auto changedNow = [this](const auto&) { Q_EMIT changed(); };
    m_database = m_context.database->watch(changedNow);
    m_permissions = m_context.permissions->watch(changedNow);
    m_demo = m_context.isDemo->watch(changedNow);
    connect(m_context.auth, &AuthController::stateChanged, this, &DataScreenViewModel::changed);
    Q_EMIT changed();
}

bool DataScreenViewModel::importMembersEnabled() const
{
    return m_context.isComplete() && m_context.permissions->read().canEditMembers;
}

bool DataScreenViewModel::importContributionsEnabled() const
{
    return m_context.isComplete() && m_context.permissions->read().canRecordGiving;
}

bool DataScreenViewModel::hasLocalDatabase() const
{
    if (!m_context.isComplete())
        return false;
    // An open file alone is not enough: the cards also need a signed-in session.
    return m_context.database->read() != nullptr && std::holds_alternative<SignedIn>(m_context.auth->state());
}

QString DataScreenViewModel::notice() const
{
    if (!m_context.isComplete() || hasLocalDatabase())
        return QString();
    if (m_context.isDemo->read())
        return QStringLiteral("The demo church lives in memory only; sign in on this phone (offline) to keep data and sync it.");
    return QStringLiteral(
        "You're signed in to the church's server, so everything you record is already in the church database. "
        "Sign in \"On this phone\" to work offline; then export or sync from here.");
}

void DataScreenViewModel::openImport(Import kind)
{
    // push is not part of isComplete, so it is checked on its own. The rights are read again below
    // because the call can arrive whatever the page shows.
    if (!m_context.push)
        return;
    if (kind == Import::Members && importMembersEnabled())
        m_context.push(QStringLiteral("/data/import/members"));
    else if (kind == Import::Contributions && importContributionsEnabled())
        m_context.push(QStringLiteral("/data/import/contributions"));
}
