/*
 * Shows the church file's size and record counts on its card and runs the export of a copy. The
 * database is read from its provider once and kept, so the figures, the title and the export all
 * speak of the same file even if the provider later changes. The figures arrive asynchronously and
 * end in either m_figures or m_failed, from which the card's state follows.
 */
#include "ui/features/data/database_card_view_model.h"

#include "core/utils/fmt.h"
#include "ui/widgets/toaster.h"
#include "core/utils/guarded_task.h"
#include "data/local/local_database.h"

#include <cmath>

DatabaseCardViewModel::DatabaseCardViewModel(QObject* parent) : QObject(parent) {}

DatabaseCardViewModel::DatabaseCardViewModel(DataContext context, QObject* parent) : QObject(parent), m_context(std::move(context))
{
    start();
}

void DatabaseCardViewModel::setContextHolder(DataContextHolder* holder)
{
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context();
    start();
}

void DatabaseCardViewModel::start()
{
    // A database already held means the figures were already asked for.
    if (!m_context.isComplete() || m_database)
        return;
    m_database = m_context.database->read();
    if (!m_database)
        return;
    // The title needs only the database, so it can show while the figures still load.
    Q_EMIT figuresChanged();
    runGuarded(
        this, [database = m_database] { return load(database); },
        [this](DatabaseFigures figures) {
            m_figures = std::move(figures);
            Q_EMIT figuresChanged();
        },
        [this](const QString&) {
            m_failed = true;
            Q_EMIT figuresChanged();
        });
}

QCoro::Task<DatabaseFigures> DatabaseCardViewModel::load(std::shared_ptr<LocalDatabase> database)
{
    return readDatabaseFigures(std::move(database));
}

QString DatabaseCardViewModel::countsLine(const DatabaseFigures& f)
{
    return QStringLiteral("%1 members \u00B7 %2 contributions \u00B7 %3 pledges \u00B7 %4 groups \u00B7 %5 services")
        .arg(f.members)
        .arg(f.contributions)
        .arg(f.pledges)
        .arg(f.groups)
        .arg(f.services);
}

QString DatabaseCardViewModel::detailLine(const DatabaseFigures& f)
{
    QString when = QStringLiteral("never");
    if (f.lastSync) {
        // The stored UTC time's own date, not turned into local time.
        const std::optional<QDateTime> at = parseTimestamp(*f.lastSync);
        // A stored time that cannot be parsed is shown as it stands.
        when = at ? Fmt::date(*at) : *f.lastSync;
    }
    // Rounded to the nearest KB: 1536 bytes are 1.5 and show as 2, while 500 bytes show as 0.
    const qint64 kb = std::llround(double(f.size) / 1024.0);
    return QStringLiteral("%1 records not yet synced \u00B7 last sync %2 \u00B7 %3 KB").arg(f.unsynced).arg(when).arg(kb);
}

QString DatabaseCardViewModel::title() const
{
    return m_database ? QStringLiteral("Church %1").arg(m_database->tenant()) : QString();
}

void DatabaseCardViewModel::setExporting(bool on)
{
    if (m_exporting == on)
        return;
    m_exporting = on;
    Q_EMIT exportingChanged();
}

void DatabaseCardViewModel::exportDatabase()
{
    if (m_exporting || !m_database || !m_context.exportCopy)
        return;
    setExporting(true);
    // The exporter and the database are captured by value, so the job does not reach into the card
    // for them. The last handler clears the flag that blocks a second press.
    runGuarded(
        this, [exporter = m_context.exportCopy, database = m_database] { return exporter(database); }, [] {},
        [this](const QString& error) {
            if (m_context.toaster)
                m_context.toaster->show(QStringLiteral("Export failed: %1").arg(error), true);
        },
        [this] { setExporting(false); });
}
