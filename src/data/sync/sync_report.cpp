// The reconciliation report: both sides compared kind by kind, and the one-line
// descriptions of records that the report and the run's problems show.
#include "data/sync/sync_service.h"

#include "core/utils/money.h"
#include "data/local/local_database.h"
#include "data/models/json.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QSet>

#include <charconv>
#include <cmath>

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");
const QString kDash = QStringLiteral(" \u2014 ");

Json valueOf(const Json& object, const char* key) { return SyncService::valueOf(object, key); }

// A part of a description; empty for an absent value, which the caller drops.
QString partText(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: return QString();
    case Json::value_t::string: return QString::fromStdString(v.get_ref<const std::string&>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return SyncService::numberText(v);
    default: return json::textForm(v);
    }
}

// Empty parts are left out before joining, so a missing field leaves no doubled separator: "Ann
// Lee", "" and "0700" become two parts with one dot between them.
QString joined(const QList<QString>& parts)
{
    QStringList kept;
    for (const QString& p : parts) {
        if (!p.isEmpty())
            kept << p;
    }
    return kept.join(kDot);
}

QString field(const Json& record, const char* key) { return partText(valueOf(record, key)); }

std::optional<double> numberOf(const Json& v)
{
    if (!v.is_number())
        return std::nullopt;
    return v.get<double>();
}

}  // namespace

// Adds up the four head counts that field returns. Whole numbers and reals are summed apart, and
// the result is real only if at least one count was: 10, 12, 3 and null give the integer 25, while
// 10, 12 and 3.0 give the real 25.0. A count that is no number adds nothing, so four absent counts
// give 0.
Json SyncService::people(const FieldOf& field)
{
    qint64 whole = 0;
    double real = 0.0;
    bool anyReal = false;
    for (const char* key : {"men", "women", "youth", "children"}) {
        const Json v = field(key);
        // is_number() is true for floats too, so the float test has to come first; otherwise 2.5
        // would be cut to 2 and the sum would stay whole.
        if (v.is_number_float()) {
            anyReal = true;
            real += v.get<double>();
        } else if (v.is_number()) {
            whole += v.get<qint64>();
        }
    }
    return anyReal ? Json(real + double(whole)) : Json(whole);
}

namespace {

QString statusText(const Json& v) { return partText(v); }

QString appVersusServer(const QString& app, const QString& server)
{
    return QStringLiteral("app: ") + app + QStringLiteral(", church DB: ") + server;
}

// Two amounts that differ to the cent, as real numbers (the phone's first).
std::optional<QString> amountDifference(const Json& local, const Json& server)
{
    const auto a = numberOf(local);
    const auto b = numberOf(server);
    // The amounts are compared rounded, so noise below a cent is no difference, and neither is an
    // amount missing on one side. The text below shows the unrounded values.
    if (!a || !b || Money::round(*a) == Money::round(*b))
        return std::nullopt;
    return appVersusServer(SyncService::realText(*a), SyncService::realText(*b));
}

}  // namespace

// ---- numbers --------------------------------------------------------------------------

QString SyncService::realText(double value)
{
    // Fixed format without a precision writes the shortest digits that read back as the same
    // double, with no exponent. Very large or very small values can take more than 300 characters,
    // hence the size of the buffer.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, qsizetype(result.ptr - buffer));
    // A whole value comes out without a point, so ".0" keeps it recognisable as a real number: 12
    // gives "12.0", while 12.5 stays "12.5".
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

// is_number_integer() is also true for unsigned values, so unsigned is tested before it; read as
// qint64, a value above the signed range would turn negative. Anything that is no number gives an
// empty text.
QString SyncService::numberText(const Json& value)
{
    if (value.is_number_float())
        return realText(value.get<double>());
    if (value.is_number_unsigned())
        return QString::number(value.get<quint64>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return QString();
}

// ---- descriptions ---------------------------------------------------------------------

QString SyncService::describe(const QString& kind, const Json& record)
{
    if (kind == QLatin1String("members")) {
        QStringList names;
        for (const char* key : {"firstName", "middleName", "lastName"}) {
            const QString name = field(record, key);
            if (!name.isEmpty())
                names << name;
        }
        return joined({names.join(u' '), field(record, "memberNumber"), field(record, "phone")});
    }
    if (kind == QLatin1String("contributions")) {
        QString giver = QStringLiteral("ANONYMOUS");
        // Only a JSON true hides the giver. Otherwise the member number is used, then the
        // contributor's name, and if both are empty joined() drops the part.
        if (valueOf(record, "isAnonymous") != Json(true)) {
            giver = field(record, "memberNumber");
            if (giver.isEmpty())
                giver = field(record, "contributorName");
        }
        return joined({field(record, "number"), field(record, "date"), giver, field(record, "total"), field(record, "paymentMethod"),
                       field(record, "status")});
    }
    if (kind == QLatin1String("campaigns"))
        return joined({field(record, "name"), field(record, "fund")});
    if (kind == QLatin1String("pledges"))
        return joined({field(record, "number"), field(record, "campaign"), field(record, "memberNumber"), field(record, "amount")});
    if (kind == QLatin1String("groups"))
        return joined({field(record, "name"), field(record, "code"), field(record, "type")});
    if (kind == QLatin1String("groupMembers")) {
        const QString group = field(record, "groupCode");
        return joined({field(record, "memberNumber"), QStringLiteral("in"), group.isEmpty() ? QStringLiteral("new group") : group});
    }
    if (kind == QLatin1String("services")) {
        // people() returns a number even when no count is present, so a service without counts
        // reads "0 people".
        const Json counted = people([&record](const char* key) { return valueOf(record, key); });
        return joined({field(record, "date"), field(record, "serviceType"), numberText(counted) + QStringLiteral(" people")});
    }
    if (kind == QLatin1String("followUps"))
        return joined({field(record, "memberNumber"), field(record, "type"), field(record, "dueDate"), field(record, "status")});
    if (kind == QLatin1String("documents")) {
        const QString number = field(record, "memberNumber");
        return joined({field(record, "title"), field(record, "category"), number.isEmpty() ? QStringLiteral("church") : number});
    }
    if (kind == QLatin1String("sermons"))
        return joined({field(record, "title"), field(record, "type"), field(record, "date")});
    return field(record, "syncId");
}

// ---- differences ----------------------------------------------------------------------

std::optional<QString> SyncService::difference(const QString& kind, const SyncRow& local, const SyncEntry& entry)
{
    // The comparison for the kind comes first and its text wins; the change times are looked at
    // only when it found nothing. Kinds without a branch here, such as members, are judged by the
    // change times alone.
    std::optional<QString> found;
    if (kind == QLatin1String("contributions")) {
        const Json& mine = local.status;
        const Json& theirs = entry.status;
        // One text is returned per row and the status goes first, so a differing status hides a
        // differing amount.
        if (mine != theirs)
            found = appVersusServer(statusText(mine), statusText(theirs));
        else
            found = amountDifference(local.amount, entry.total);
    } else if (kind == QLatin1String("pledges")) {
        found = amountDifference(local.amount, entry.total);
    } else if (kind == QLatin1String("followUps")) {
        Json mine = local.status;
        // A follow-up here without a status counts as open, so null here and "open" on the server
        // are at par.
        if (mine.is_null())
            mine = "open";
        const Json& theirs = entry.status;
        if (mine != theirs)
            found = appVersusServer(statusText(mine), statusText(theirs));
    } else if (kind == QLatin1String("groupMembers")) {
        // The row's status is "active" or "left" by its leftOn.
        const Json& state = local.status;
        const Json& theirs = entry.status;
        if (state != theirs)
            found = appVersusServer(statusText(state), statusText(theirs));
    } else if (kind == QLatin1String("services")) {
        const Json& total = entry.total;
        // An entry without a numeric total is not compared. Either side may be a real number; both
        // are cut to whole people, so 25.0 and 25 are equal.
        if (total.is_number()) {
            const Json& people = local.amount;
            const qint64 mine = people.is_number_float() ? qint64(people.get<double>()) : people.get<qint64>();
            const qint64 theirs = total.is_number_float() ? qint64(total.get<double>()) : total.get<qint64>();
            if (mine != theirs)
                found = QStringLiteral("app: ") + QString::number(mine) + QStringLiteral(" people, church DB: ") + QString::number(theirs);
        }
    }
    if (found)
        return found;

    // A copy changed on the server since the phone last saw it, beyond clock jitter.
    const auto& seen = local.seen;
    const Json& updated = entry.updatedAt;
    const auto changed = updated.is_null() ? std::nullopt : instantMicros(json::textForm(updated));
    // The slack is two seconds in microseconds, and the server must exceed it: with a copy seen at
    // 10:00:00, a server time of 10:00:02 is at par and 10:00:02.5 is reported. If either time is
    // unknown, nothing is reported.
    if (seen && changed && *changed > *seen + 2'000'000)
        return QStringLiteral("changed in the church database");
    return std::nullopt;
}

// ---- the report -----------------------------------------------------------------------

QCoro::Task<QHash<QString, int>> SyncService::pendingDeletions()
{
    auto job = [](SQLite::Database& db) {
        QHash<QString, int> out;
        // The grouping yields no row for a kind without pending deletions, so a missing key has to
        // be read as 0, as reportOf() does.
        SQLite::Statement q(db, "SELECT entity, COUNT(*) AS n FROM deletions GROUP BY entity");
        while (q.executeStep())
            out.insert(QString::fromStdString(q.getColumn(0).getString()), q.getColumn(1).getInt());
        return out;
    };
    co_return co_await m_database->run(std::move(job));
}

QCoro::Task<SyncReport> SyncService::recon()
{
    SyncMatch matched = co_await match();
    co_return co_await reportOn(std::move(matched));
}

QCoro::Task<SyncReport> SyncService::reportOn(SyncMatch matched)
{
    const QHash<QString, int> pending = co_await pendingDeletions();
    // The rows the report lists are read again whole for their descriptions: most rows of a
    // large church are at par and never described.
    QHash<QString, QList<qint64>> listed;
    // The first pass only finds out which rows need a text: the callback notes the row's id and
    // returns an empty string. Its report can therefore be used only if the callback never ran.
    SyncReport atPar = reportOf(matched, pending, [&listed](const QString& kind, const SyncRow& row) {
        listed[kind] << row.id;
        return QString();
    });
    if (listed.isEmpty())
        co_return atPar;
    QHash<QString, QHash<qint64, Json>> records;
    for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
        QHash<qint64, Json> read = co_await comparedById(it.key(), it.value());
        records.insert(it.key(), std::move(read));
    }
    // The second pass works on the same matched and pending, so it lists the same rows as the
    // first, and their kinds have all been read into records.
    co_return reportOf(matched, pending, [&records](const QString& kind, const SyncRow& row) {
        // A row gone since it was read is named by its sync id.
        const QHash<qint64, Json> kindRecords = records.value(kind);
        const auto it = kindRecords.constFind(row.id);
        return describe(kind, it != kindRecords.cend() ? *it : Json{{"syncId", row.syncId.toStdString()}});
    });
}

SyncReport SyncService::reportOf(const SyncMatch& matched, const QHash<QString, int>& pending, const RowText& describeRow)
{
    SyncReport report;
    for (const SyncEntityTable& k : kinds()) {
        const QList<SyncRow> local = matched.local.value(k.key);
        const QList<SyncEntry> server = matched.server.value(k.key);
        SyncSection section;
        section.label = k.label;
        section.localCount = int(local.size());
        // A kind the manifest leaves out says nothing about the church database's rows.
        if (!matched.listed.contains(k.key)) {
            // The section keeps its local count but gets no findings. Compared with an empty
            // server list, its rows would all look deleted or missing there.
            section.judged = false;
            report.sections.append(std::move(section));
            continue;
        }
        section.serverCount = int(server.size());
        section.deletedInApp = pending.value(k.key, 0);

        QSet<QString> paired;
        for (const SyncRow& row : local) {
            // Described only when listed: most rows of a large church are at par.
            const SyncEntry* entry = matched.matchOf(k.key, row);
            if (entry == nullptr) {
                // A row that was synced once and has no entry now was deleted there; one never
                // synced has yet to be sent.
                if (row.synced)
                    section.deletedOnServer << describeRow(k.key, row);
                else
                    section.missingOnServer << describeRow(k.key, row);
                continue;
            }
            ++section.matched;
            // The server's id is noted, not the row's, because a matched row can still carry a
            // different sync id (see adoptIdentities()). The loop below looks entries up by the
            // same text.
            paired.insert(json::textForm(entry->syncId));
            // A row with unsent changes is listed once, under those, and is not compared further.
            if (row.changed)
                section.changedInApp << describeRow(k.key, row);
            else if (const auto diff = difference(k.key, row, *entry))
                section.differences << describeRow(k.key, row) + kDash + *diff;
        }
        // Entries that no row was paired with are only counted, as there is no row here to
        // describe. Four entries with three of them paired give 1.
        for (const SyncEntry& entry : server) {
            if (!paired.contains(json::textForm(entry.syncId)))
                ++section.missingInApp;
        }
        report.sections.append(std::move(section));
    }
    return report;
}
