/*
 * Reads export kinds and export tables from JSON and controls where large row lists are freed.
 * ExportTable::fromJson reads the columns first, then pairs each cell with its column by index:
 * texts in date columns go through parseZonedDate, other values through cellOf, which picks the
 * cell type from the JSON type. ExportRows assigns by swapping, so replaced rows end in a
 * temporary whose destructor decides whether a worker thread frees them.
 */
#include "data/models/exports.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>
#include <QThreadPool>
#include <QTimeZone>

#include <limits>

ExportKind ExportKind::fromJson(const Json& json)
{
    const JsonRead r(json);
    // A kind sent without "allowed" counts as allowed. An empty dateLabel becomes none, which
    // means no date filter.
    return ExportKind{.kind = r.str("kind"), .label = r.str("label"), .dateLabel = r.strOrNull("dateLabel"), .allowed = r.flag("allowed", true)};
}

const QList<ExportKind>& storeExportKinds()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The entries are positional and must follow the field order of ExportKind.
    static const QList<ExportKind> kinds = {
        {ExportKindKey::members, QStringLiteral("Members"), QStringLiteral("Join date"), true},
        {ExportKindKey::contributions, QStringLiteral("Contributions"), QStringLiteral("Date of giving"), true},
        {ExportKindKey::givingByFund, QStringLiteral("Giving by fund"), QStringLiteral("Date of giving"), true},
        {ExportKindKey::pledges, QStringLiteral("Pledges"), QStringLiteral("Pledge date"), true},
        {ExportKindKey::campaigns, QStringLiteral("Pledge campaigns"), QStringLiteral("Start date"), true},
        {ExportKindKey::groups, QStringLiteral("Groups"), std::nullopt, true},
        {ExportKindKey::groupMembers, QStringLiteral("Group members"), std::nullopt, true},
        {ExportKindKey::attendance, QStringLiteral("Attendance (services)"), QStringLiteral("Service date"), true},
        {ExportKindKey::followUps, QStringLiteral("Follow-ups"), QStringLiteral("Due date"), true},
        {ExportKindKey::documents, QStringLiteral("Documents"), QStringLiteral("Document date"), true},
        {ExportKindKey::sermons, QStringLiteral("Sermons & devotionals"), QStringLiteral("Date"), true},
    };
    return kinds;
}

ExportRows& ExportRows::operator=(const ExportRows& other)
{
    // The copy is made before anything changes, so a failed copy leaves this list intact and
    // self-assignment is harmless. After the swap the old rows belong to the temporary and leave
    // through its destructor.
    ExportRows copy(other);
    swap(copy);
    return *this;
}

ExportRows& ExportRows::operator=(ExportRows&& other) noexcept
{
    // Going through a temporary also makes self-move keep its rows: they move out, then the swap
    // brings them back.
    ExportRows moved(std::move(other));
    swap(moved);
    return *this;
}

ExportRows::~ExportRows()
{
    // A list that is still shared costs just a reference count to let go, so it is not handed
    // over. With 4095 rows the free happens here; with 4096 it may go to the pool.
    if (size() < freedOnWorkerFrom || !isDetached())
        return;
    const QCoreApplication* app = QCoreApplication::instance();
    // Off the window's thread nobody waits on the free; after the application has gone
    // there is no pool to take it.
    if (app == nullptr || QThread::currentThread() != app->thread())
        return;
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool == nullptr)
        return;
    // Moving the base list out leaves this object empty, so the base destructor that runs next has
    // no rows to free.
    QList<ExportRow> rows(std::move(static_cast<QList<ExportRow>&>(*this)));
    // The capture takes the rows by move, so no second owner remains on this thread. Assigning an
    // empty list inside the task makes the worker do the freeing, and needs the lambda to be
    // mutable.
    pool->start([rows = std::move(rows)]() mutable { rows = QList<ExportRow>(); });
}

ExportColumn ExportColumn::fromJson(const Json& json)
{
    const JsonRead r(json);
    return ExportColumn{.title = r.str("title"), .type = r.str("type", ExportColumnType::text)};
}

namespace {
// An ISO-8601 date or date-time that keeps what the text says: its seconds, its
// milliseconds and its zone (local time when it names none).
std::optional<QDateTime> parseZonedDate(const QString& text)
{
    // Groups 1 to 3 are the date, 4 to 7 hour, minute, second and fraction, 8 the zone. A zone is
    // accepted after a time but not after a bare date, so "2024-05-01Z" does not match.
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?\s?(Z|z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!day.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (m.capturedLength(4) > 0) {
        // The fraction is cut or padded to three digits, not rounded: ".5" gives 500 ms and
        // ".1239" gives 123 ms, so it cannot carry into the seconds.
        const int ms = m.capturedLength(7) > 0 ? m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt() : 0;
        // The pattern checks just the digit count; QTime refuses values such as 24:00 or second
        // 60, and the text is then no date.
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0, ms);
        if (!time.isValid())
            return std::nullopt;
    }
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return localDateTime(day, time);
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0)
        return QDateTime(day, time, Qt::UTC);
    // "+05:30" becomes "0530", so 5 hours and 30 minutes, an offset of 19800 seconds. "-03" has no
    // minutes and gives -10800.
    const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
    return QDateTime(day, time, Qt::OffsetFromUTC, sign * (hours * 3600 + minutes * 60));
}

ExportCell cellOf(const Json& v)
{
    // Null becomes an empty cell, and integers and reals stay separate types so that 5 and 5.0
    // remain distinguishable to the writers.
    switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return std::monostate{};
    case Json::value_t::string:
        return QString::fromStdString(v.get_ref<const std::string&>());
    case Json::value_t::boolean:
        return v.get<bool>();
    case Json::value_t::number_integer:
        return qint64(v.get<qint64>());
    case Json::value_t::number_unsigned: {
        // The JSON parser stores non-negative whole numbers as unsigned, so ordinary counts arrive
        // here. Values up to 9223372036854775807 become integer cells; casting a larger one would
        // change its value.
        const quint64 u = v.get<quint64>();
        if (u <= quint64(std::numeric_limits<qint64>::max()))
            return qint64(u);
        return ExportJsonValue{v};  // too large for an integer cell: keep it as sent
    }
    case Json::value_t::number_float:
        return v.get<double>();
    default:
        return ExportJsonValue{v};
    }
}

// The pointer leads into the given JSON and is valid while that object lives. A null under "rows"
// does not end the search, so "Rows" is still tried.
const Json* rowsValue(const Json& json)
{
    // Only these two spellings: the server writes one or the other.
    if (!json.is_object())
        return nullptr;
    for (const char* key : {"rows", "Rows"}) {
        const auto it = json.find(key);
        if (it != json.end() && !it->is_null())
            return &*it;
    }
    return nullptr;
}
}  // namespace

ExportTable ExportTable::fromJson(const Json& json)
{
    const JsonRead r(json);
    ExportTable table{.kind = r.str("kind"), .title = r.str("title"), .columns = r.list("columns", &ExportColumn::fromJson), .rows = {}};
    // Without a row array the result still carries its kind, title and columns, with no rows.
    const Json* rows = rowsValue(json);
    if (rows == nullptr || !rows->is_array())
        return table;
    for (const Json& item : *rows) {
        // Items that are not arrays are dropped, so the table can have fewer rows than the JSON
        // array has items.
        if (!item.is_array())
            continue;
        ExportRow row;
        row.reserve(qsizetype(item.size()));
        for (std::size_t i = 0; i < item.size(); ++i) {
            const Json& v = item[i];
            // The bounds check comes before the index because a row may be longer than the column
            // list; surplus cells are read by their JSON type.
            const bool dateColumn = i < std::size_t(table.columns.size()) && table.columns[qsizetype(i)].type == ExportColumnType::date;
            if (dateColumn && v.is_string()) {
                const auto d = parseZonedDate(QString::fromStdString(v.get_ref<const std::string&>()));
                // Unreadable text in a date column becomes an empty cell rather than text, so a
                // writer does not meet a stray string there. Values that are not strings keep
                // their own type through cellOf.
                row.append(d ? ExportCell(*d) : ExportCell(std::monostate{}));
            } else {
                row.append(cellOf(v));
            }
        }
        table.rows.append(std::move(row));
    }
    return table;
}
