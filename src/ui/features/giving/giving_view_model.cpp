/*
 * Drives the frame of the giving screen: it offers the tabs and the add menu and carries out what
 * the user picks. start() watches the signed-in user, so the buttons follow a change of rights,
 * and the actions test the right again before they run. Adding a pledge is a chain of two guarded
 * tasks, reading the campaigns and then showing the sheet with them.
 */
#include "ui/features/giving/giving_view_model.h"

#include "core/error_reporter/error_reporter.h"
#include "core/utils/guarded_task.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/toaster.h"
#include "ui/features/shared/quick_forms/quick_form_sheets.h"

#include <QPointer>

GivingViewModel::GivingViewModel(QObject* parent) : QObject(parent) {}

GivingViewModel::GivingViewModel(GivingContext context, QObject* parent) : QObject(parent), m_context(std::move(context))
{
    start();
}

void GivingViewModel::setContextHolder(GivingContextHolder* holder)
{
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context();
    start();
}

void GivingViewModel::start()
{
    if (!m_context.isComplete())
        return;
    m_rights = m_context.me->watch([this](const auto&) { Q_EMIT rightsChanged(); });
    Q_EMIT rightsChanged();
}

bool GivingViewModel::canRecordGiving() const
{
    return m_context.permissions().canRecordGiving;
}

QStringList GivingViewModel::tabs() const
{
    return {QStringLiteral("Contributions"), QStringLiteral("Pledges"), QStringLiteral("Insights")};
}

QVariantList GivingViewModel::addMenu() const
{
    return {QVariantMap{{QStringLiteral("label"), QStringLiteral("New pledge")}, {QStringLiteral("key"), QStringLiteral("pledge")}},
            QVariantMap{{QStringLiteral("label"), QStringLiteral("New campaign")}, {QStringLiteral("key"), QStringLiteral("campaign")}}};
}

void GivingViewModel::chooseAdd(const QString& key)
{
    // A failure to read the campaigns is nobody's on this screen: the reporter gets it.
    ErrorReporter::detached(runAdd(key));
}

// The key is taken by value: a coroutine would keep a reference as it is, and the caller's string
// may be gone when it resumes.
QCoro::Task<void> GivingViewModel::runAdd(QString key)
{
    // Both menu keys need the campaigns provider, so nothing happens before the context is set.
    if (!m_context.campaigns || !canRecordGiving())
        co_return;
    if (key == QLatin1String("campaign")) {
        if (m_context.campaignSheet)
            co_await m_context.campaignSheet(std::nullopt);
        co_return;
    }
    if (key != QLatin1String("pledge"))
        co_return;
    // The toaster may be destroyed while the campaigns are read; the QPointer then turns null and
    // the message is dropped.
    const QPointer<Toaster> toaster = m_context.toaster;
    AsyncProvider<QList<Campaign>>* campaigns = m_context.campaigns;
    // Handed to both guarded steps below, the read and the sheet.
    const auto toastError = [toaster](const QString& error) {
        if (toaster)
            toaster->show(error, true);
    };
    // The pledge sheet opens only while this screen is still there.
    QCoro::Task<void> run = runGuarded(
        this, [campaigns] { return campaigns->future(); },
        [this, toaster, pledgeSheet = m_context.pledgeSheet, toastError](QList<Campaign> campaigns) {
            // Each way out of this handler must return a task, so the ones with nothing more to do
            // return noNextStep().
            if (campaigns.isEmpty()) {
                if (toaster)
                    toaster->show(QStringLiteral("Create a campaign first."), true);
                return noNextStep();
            }
            if (!pledgeSheet)
                return noNextStep();
            // Here `campaigns` is the list just read, hiding the provider pointer of the same
            // name. The sheet's own answer is not used.
            return runGuarded(
                this, [pledgeSheet, campaigns] { return pledgeSheet(campaigns); }, [](std::optional<bool>) {}, toastError);
        },
        toastError);
    // Awaited so that runAdd() ends only when the whole chain has, which lets a caller wait for
    // the complete action.
    co_await std::move(run);
}

void GivingViewModel::recordGift()
{
    // Before the context is set there is no push function, and the call does nothing.
    if (m_context.navigation.push && canRecordGiving())
        m_context.navigation.push(QStringLiteral("/contribution/new"));
}
