#include "data/repositories/local/local_church_repository.h"

#include "data/local/local_database.h"
#include "data/local/local_row_cursor.h"
#include "data/local/local_row_values.h"

#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

// The export tables of the church file: one register per kind, for a date range and, for
// the giving registers, a status. Reads only.

namespace {

// The right each register needs: a user who may not read an entity may not export it.
const QHash<QString, QString>& entityOfKind()
{
    static const QHash<QString, QString> entities = {
        {ExportKindKey::members, QStringLiteral("members")},
        {ExportKindKey::contributions, QStringLiteral("contributions")},
        {ExportKindKey::givingByFund, QStringLiteral("contributions")},
        {ExportKindKey::pledges, QStringLiteral("pledges")},
        {ExportKindKey::campaigns, QStringLiteral("campaigns")},
        {ExportKindKey::groups, QStringLiteral("groups")},
        {ExportKindKey::groupMembers, QStringLiteral("groupMembers")},
        {ExportKindKey::attendance, QStringLiteral("services")},
        {ExportKindKey::followUps, QStringLiteral("followUps")},
        {ExportKindKey::documents, QStringLiteral("documents")},
        {ExportKindKey::sermons, QStringLiteral("sermons")},
    };
    return entities;
}

const ExportKind* findKind(const QString& kind)
{
    for (const ExportKind& k : storeExportKinds()) {
        if (k.kind == kind)
            return &k;
    }
    return nullptr;
}

// A condition with its bound values; filter values never become SQL text.
struct Condition {
    QString sql;
    QStringList args;
};

Condition range(const QString& column, const ExportFilter& filter)
{
    Condition c;
    QStringList parts;
    if (filter.from) {
        parts << column + QStringLiteral(" >= ?");
        c.args << dateOnly(*filter.from);
    }
    if (filter.to) {
        parts << column + QStringLiteral(" <= ?");
        c.args << dateOnly(*filter.to);
    }
    c.sql = parts.isEmpty() ? QStringLiteral("1 = 1") : parts.join(QStringLiteral(" AND "));
    return c;
}

Condition statusClause(const QString& column, const ExportFilter& filter)
{
    const QString status = filter.status.value_or(QString());
    if (status == QStringLiteral("posted") || status == QStringLiteral("draft"))
        return {column + QStringLiteral(" = ?"), {status}};
    if (status == QStringLiteral("voided"))
        return {column + QStringLiteral(" IN (?, ?)"), {QStringLiteral("voided"), QStringLiteral("refunded")}};
    return {QStringLiteral("1 = 1"), {}};
}

Condition both(const Condition& a, const Condition& b) { return {a.sql + QStringLiteral(" AND ") + b.sql, a.args + b.args}; }

const QString memberColumns = QStringLiteral(
    "m.member_number AS m_member_number, m.first_name AS m_first_name, m.middle_name AS m_middle_name, m.last_name AS m_last_name");
const QString joinMember = QStringLiteral("LEFT JOIN members m ON m.id = x.member_id");

ExportCell cell(const std::optional<QString>& v)
{
    if (!v)
        return std::monostate{};
    return *v;
}

// A text read for the cell alone moves into it.
ExportCell cell(std::optional<QString>&& v)
{
    if (!v)
        return std::monostate{};
    return std::move(*v);
}

// A text read from its bytes: plain ASCII is widened without a UTF-8 decode.
QString textOf(std::string_view v)
{
    const bool plain = std::all_of(v.begin(), v.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0x80) == 0; });
    return plain ? QString::fromLatin1(v.data(), qsizetype(v.size())) : QString::fromUtf8(v.data(), qsizetype(v.size()));
}

// The texts of one row as cells, read from their bytes. NULL gives no cell.
template <size_t N>
std::array<ExportCell, N> rowTexts(const std::array<std::optional<std::string_view>, N>& bytes)
{
    std::array<ExportCell, N> out;
    for (size_t i = 0; i < N; ++i) {
        if (bytes[i])
            out[i] = textOf(*bytes[i]);
    }
    return out;
}

// A text column as a cell, the same way; NULL gives no cell.
ExportCell textCell(RowCursor& c, int column)
{
    const std::optional<std::string_view> bytes = c.textBytes(column);
    return bytes ? ExportCell(textOf(*bytes)) : ExportCell{};
}

// A kept value and whether it was made yet.
template <typename T>
struct Slot {
    T value{};
    bool made = false;
};

// Values by a key from a narrow range (days, months, lookup ids) in one vector that grows to
// take in each key asked for, at least doubling: a hash lookup per cell costs more than the
// cell. A key that would stretch it past `span` slots is not kept.
template <typename T>
class DenseSlots {
public:
    explicit DenseSlots(qint64 span) : m_span(span) {}

    // The slot of the key, or null when the range would grow too wide for it.
    T* at(qint64 key)
    {
        const qint64 size = qint64(m_slots.size());
        if (size == 0) {
            m_first = key;
            m_slots.resize(1);
        } else if (key < m_first) {
            const qint64 need = m_first - key;
            if (size + need > m_span)
                return nullptr;
            const qint64 add = std::min(std::max(need, size), m_span - size);
            m_slots.insert(m_slots.begin(), size_t(add), T{});
            m_first -= add;
        } else if (key >= m_first + size) {
            const qint64 need = key - m_first - size + 1;
            if (size + need > m_span)
                return nullptr;
            m_slots.resize(size_t(size + std::min(std::max(need, size), m_span - size)));
        }
        return &m_slots[size_t(key - m_first)];
    }

private:
    qint64 m_span;
    qint64 m_first = 0;
    std::vector<T> m_slots;
};

// Appends one row, each cell made in place.
template <typename... Cells>
void addRow(ExportTable& t, Cells&&... cells)
{
    ExportRow row;
    row.reserve(qsizetype(sizeof...(cells)));
    (row.emplaceBack(std::forward<Cells>(cells)), ...);
    t.rows.append(std::move(row));
}

QList<ExportColumn> columnsOf(std::initializer_list<std::pair<const char*, const QString*>> columns)
{
    QList<ExportColumn> out;
    out.reserve(qsizetype(columns.size()));
    for (const auto& [title, type] : columns)
        out.append(ExportColumn{QString::fromUtf8(title), *type});
    return out;
}

const QString* const text = &ExportColumnType::text;
const QString* const date = &ExportColumnType::date;
const QString* const money = &ExportColumnType::money;
const QString* const number = &ExportColumnType::number;
const QString* const yesno = &ExportColumnType::yesno;

}  // namespace

// The table builders, over the repository's lookup cache and row helpers.
class LocalExportTables {
public:
    // `progress`: the active campaigns with their figures, for the campaigns table.
    LocalExportTables(const LocalChurchRepository& repo, const ExportFilter& filter, const QList<Campaign>& progress)
        : m_repo(repo), m_filter(filter), m_progress(progress)
    {
    }

    using Builder = void (LocalExportTables::*)(ExportTable&);
    static Builder builderOf(const QString& kind);

    void members(ExportTable& t);
    void contributions(ExportTable& t);
    void givingByFund(ExportTable& t);
    void pledges(ExportTable& t);
    void campaigns(ExportTable& t);
    void groups(ExportTable& t);
    void groupMembers(ExportTable& t);
    void attendance(ExportTable& t);
    void followUps(ExportTable& t);
    void documents(ExportTable& t);
    void sermons(ExportTable& t);

private:
    SQLite::Database& db() const { return m_repo.db(); }

    // A lookup's name, made once per lookup for the table: the cells share its text.
    ExportCell name(std::optional<qint64> id)
    {
        if (!id)
            return std::monostate{};
        Slot<ExportCell>* slot = m_names.at(*id);
        if (slot == nullptr)
            return cell(m_repo.name(id));
        if (!slot->made) {
            slot->value = cell(m_repo.name(id));
            slot->made = true;
        }
        return slot->value;
    }
    // Currency columns show the code rather than the name.
    ExportCell code(std::optional<qint64> id) const
    {
        const LocalChurchRepository::Lookup* l = m_repo.lookup(id);
        return l == nullptr ? ExportCell{} : cell(l->code);
    }
    // A stored date as the start of that local day; the same few thousand days repeat
    // across rows, and each local date-time costs a time-zone lookup.
    ExportCell day(const std::optional<QString>& stored)
    {
        return stored ? startOf(storedDay(*stored)) : ExportCell{};
    }
    // The same from a column of the row, read from its bytes without making a text first.
    ExportCell day(RowCursor& c, int column)
    {
        const std::optional<std::string_view> bytes = c.textBytes(column);
        return bytes ? startOf(storedDay(bytes->data(), qsizetype(bytes->size()))) : ExportCell{};
    }
    ExportCell startOf(const std::optional<QDate>& d)
    {
        if (!d)
            return std::monostate{};
        const qint64 julian = d->toJulianDay();
        if (Slot<QDateTime>* slot = m_days.at(julian)) {
            if (!slot->made) {
                slot->value = midnightOf(*d);
                slot->made = true;
            }
            return slot->value;
        }
        auto it = m_farDays.constFind(julian);
        if (it == m_farDays.constEnd())
            it = m_farDays.insert(julian, midnightOf(*d));
        return *it;
    }
    // Midnight of a day in the system's zone, worked out from the zone's rules as Qt reads
    // them once: the C library's local time reads the zone file again for each conversion,
    // and birth dates are mostly days of their own.
    QDateTime midnightOf(const QDate& d)
    {
        if (!m_zone)
            m_zone = QTimeZone::systemTimeZone();
        if (!m_zone->isValid())
            return localDateTime(d, QTime(0, 0));
        if (const std::optional<int> offset = steadyOffset(d))
            return QDateTime(d, QTime(0, 0), Qt::OffsetFromUTC, *offset);
        const QDateTime at(d, QTime(0, 0), *m_zone);
        return at.isValid() ? at : localDateTime(d, QTime(0, 0));
    }
    // The zone's offset through the whole month of the day, looked up once per month: each
    // midnight asked of the zone's rules costs a search of them. None when the offset
    // changes in that month; those days are worked out one by one. A year without a change
    // answers for all its months at once, which is every year in most zones of the world.
    std::optional<int> steadyOffset(const QDate& d)
    {
        if (const std::optional<int> wholeYear = steadyOver(m_yearOffsets, d.year(), QDate(d.year(), 1, 1), 12))
            return wholeYear;
        return steadyOver(m_monthOffsets, qint64(d.year()) * 12 + d.month() - 1, QDate(d.year(), d.month(), 1), 1);
    }
    // The offset from `first` for `months` months, kept under `key`; none when it changes
    // in them or the zone cannot say.
    std::optional<int> steadyOver(DenseSlots<Slot<std::optional<int>>>& kept, qint64 key, const QDate& first, int months)
    {
        Slot<std::optional<int>>* slot = kept.at(key);
        if (slot != nullptr && slot->made)
            return slot->value;
        const QDateTime start(first, QTime(0, 0), *m_zone);
        const QDateTime end(first.addMonths(months), QTime(0, 0), *m_zone);
        std::optional<int> offset;
        if (start.isValid() && end.isValid()) {
            const QTimeZone::OffsetData next = m_zone->nextTransition(start);
            if (!next.atUtc.isValid() || next.atUtc >= end)
                offset = start.offsetFromUtc();
        }
        if (slot != nullptr) {
            slot->value = offset;
            slot->made = true;
        }
        return offset;
    }
    // A stored time stamp in local time. The offset from UTC is looked up once per UTC day
    // and the cell carries it as a fixed offset: a local-time value would ask the system's
    // time-zone rules again for every receipt. Days on which the offset changes are
    // converted one by one.
    ExportCell postedOn(RowCursor& c, int column)
    {
        const std::optional<std::string_view> bytes = c.textBytes(column);
        if (!bytes)
            return std::monostate{};
        // The stored form is read from its bytes; any other text as the file's reader reads it.
        std::optional<QDateTime> utc = parseStoredTimestamp(*bytes);
        if (!utc) {
            utc = parseTimestamp(QString::fromUtf8(bytes->data(), qsizetype(bytes->size())));
            if (!utc)
                return std::monostate{};
        }
        const QDate day = utc->toUTC().date();
        const qint64 julian = day.toJulianDay();
        Slot<std::optional<int>>* slot = m_offsets.at(julian);
        std::optional<int> offset;
        if (slot != nullptr && slot->made) {
            offset = slot->value;
        } else {
            const QDateTime start(day, QTime(0, 0), Qt::UTC);
            const int atStart = start.toLocalTime().offsetFromUtc();
            const int atEnd = start.addDays(1).toLocalTime().offsetFromUtc();
            offset = atStart == atEnd ? std::optional<int>(atStart) : std::nullopt;
            if (slot != nullptr)
                *slot = {offset, true};
        }
        return offset ? utc->toOffsetFromUtc(*offset) : utc->toLocalTime();
    }
    // Texts of few values (statuses, sources), kept once and shared between the rows.
    static ExportCell pooled(QHash<QString, QString>& pool, const std::optional<QString>& v, QString (*form)(const QString&))
    {
        if (!v)
            return std::monostate{};
        auto it = pool.constFind(*v);
        if (it == pool.constEnd())
            it = pool.insert(*v, form(*v));
        return *it;
    }
    ExportCell upper(const std::optional<QString>& v)
    {
        return pooled(m_upper, v, upperText);
    }
    // The same, found by the column's bytes: no text is made for a value seen before.
    struct BytePool {
        std::vector<std::pair<std::string, QString>> values;
    };
    static ExportCell pooled(BytePool& pool, RowCursor& c, int column, QString (*form)(const QString&))
    {
        const std::optional<std::string_view> bytes = c.utf8(column);
        if (!bytes) {
            const std::optional<QString> v = c.text(column);
            return v ? ExportCell(form(*v)) : ExportCell{};
        }
        for (const auto& [key, value] : pool.values) {
            if (key == *bytes)
                return value;
        }
        const QString value = form(QString::fromUtf8(bytes->data(), qsizetype(bytes->size())));
        // A column of many values is not worth the search.
        if (pool.values.size() < 64)
            pool.values.emplace_back(std::string(*bytes), value);
        return value;
    }
    static QString upperText(const QString& s) { return s.toUpper(); }
    static QString sameText(const QString& s) { return s; }

    // The member's name of the joined "m_" columns, or none when no member row joined.
    static std::optional<QString> memberName(RowCursor& c, int first, int middle, int last)
    {
        if (c.isNull(first))
            return std::nullopt;
        QStringList parts;
        for (int i : {first, middle, last}) {
            const std::optional<QString> v = c.text(i);
            if (v && !v->isEmpty())
                parts << *v;
        }
        return parts.join(u' ');
    }

    // A member's number and name as a join on member_id gives them to a gift's row.
    struct JoinedMember {
        std::optional<QString> number;
        std::optional<QString> name;
    };
    // The members by id, read once for the giving tables: a join per gift costs a lookup
    // of the wide members row for every one of them. None for no or a missing member.
    const JoinedMember* member(std::optional<qint64> id);
    struct Members {
        std::vector<qint64> ids;  // ascending, beside their members: a dense search
        std::vector<JoinedMember> members;
        // Where ids run with few gaps, each id's place in `members` (-1 for none) from the
        // first id on: one read per gift instead of a search.
        std::vector<qint32> places;
    };
    // "ANONYMOUS", else the member's name, else the name the giver gave, else empty.
    static QString giver(RowCursor& c, int anonymous, const JoinedMember* m, int contributor);

    const LocalChurchRepository& m_repo;
    const ExportFilter& m_filter;
    const QList<Campaign>& m_progress;
    DenseSlots<Slot<QDateTime>> m_days{400 * 366};  // by Julian day, some centuries about the first
    QHash<qint64, QDateTime> m_farDays;  // by Julian day, beyond those
    DenseSlots<Slot<std::optional<int>>> m_yearOffsets{1000};
    DenseSlots<Slot<std::optional<int>>> m_monthOffsets{400 * 12};  // by year * 12 + month - 1
    DenseSlots<Slot<ExportCell>> m_names{1 << 16};  // by lookup id
    std::optional<QTimeZone> m_zone;
    QHash<QString, QString> m_upper;
    BytePool m_statuses;
    BytePool m_sources;
    std::optional<Members> m_members;
    DenseSlots<Slot<std::optional<int>>> m_offsets{400 * 366};  // by UTC Julian day; none where it changes that day
};

LocalExportTables::Builder LocalExportTables::builderOf(const QString& kind)
{
    static const QHash<QString, Builder> builders = {
        {ExportKindKey::members, &LocalExportTables::members},
        {ExportKindKey::contributions, &LocalExportTables::contributions},
        {ExportKindKey::givingByFund, &LocalExportTables::givingByFund},
        {ExportKindKey::pledges, &LocalExportTables::pledges},
        {ExportKindKey::campaigns, &LocalExportTables::campaigns},
        {ExportKindKey::groups, &LocalExportTables::groups},
        {ExportKindKey::groupMembers, &LocalExportTables::groupMembers},
        {ExportKindKey::attendance, &LocalExportTables::attendance},
        {ExportKindKey::followUps, &LocalExportTables::followUps},
        {ExportKindKey::documents, &LocalExportTables::documents},
        {ExportKindKey::sermons, &LocalExportTables::sermons},
    };
    return builders.value(kind);
}

void LocalExportTables::members(ExportTable& t)
{
    t.columns = columnsOf({{"Member No", text},      {"First Name", text},     {"Middle Name", text},  {"Last Name", text},
                           {"Gender", text},         {"Date of Birth", date},  {"Marital Status", text}, {"Phone", text},
                           {"Alternate Phone", text}, {"Email", text},         {"ID Number", text},    {"Address", text},
                           {"Residence", text},      {"Occupation", text},     {"Member Status", text}, {"Membership Type", text},
                           {"Campus", text},         {"Join Date", date},      {"Baptised", yesno},    {"Baptism Date", date}});
    const Condition where = range(QStringLiteral("join_date"), m_filter);
    RowCursor c(db(), QStringLiteral("SELECT * FROM members WHERE ") + where.sql + QStringLiteral(" ORDER BY member_number"), where.args);
    const int number = c.at("member_number"), first = c.at("first_name"), middle = c.at("middle_name"), last = c.at("last_name"),
              gender = c.at("gender_id"), birth = c.at("date_of_birth"), marital = c.at("marital_status_id"), phone = c.at("phone"),
              altPhone = c.at("alternate_phone"), email = c.at("email"), idNumber = c.at("id_number"), address = c.at("address"),
              residence = c.at("residence"), occupation = c.at("occupation"), status = c.at("member_status_id"),
              type = c.at("membership_type_id"), campus = c.at("campus_id"), joined = c.at("join_date"), baptised = c.at("is_baptized"),
              baptism = c.at("baptism_date");
    while (c.next()) {
        const bool isBaptised = c.flag(baptised);
        std::array<ExportCell, 11> texts =
            rowTexts<11>({c.textBytes(number), c.textBytes(first), c.textBytes(middle), c.textBytes(last), c.textBytes(phone), c.textBytes(altPhone),
                          c.textBytes(email), c.textBytes(idNumber), c.textBytes(address), c.textBytes(residence), c.textBytes(occupation)});
        addRow(t, std::move(texts[0]), std::move(texts[1]), std::move(texts[2]), std::move(texts[3]), name(c.integer(gender)), day(c, birth),
                       name(c.integer(marital)), std::move(texts[4]), std::move(texts[5]), std::move(texts[6]), std::move(texts[7]),
                       std::move(texts[8]), std::move(texts[9]), std::move(texts[10]), name(c.integer(status)), name(c.integer(type)),
                       name(c.integer(campus)), day(c, joined), isBaptised, isBaptised ? day(c, baptism) : ExportCell{});
    }
}

const LocalExportTables::JoinedMember* LocalExportTables::member(std::optional<qint64> id)
{
    if (!m_members) {
        Members& all = m_members.emplace();
        RowCursor c(db(), QStringLiteral("SELECT id, member_number, first_name, middle_name, last_name FROM members"));
        const int key = c.at("id"), number = c.at("member_number"), first = c.at("first_name"), middle = c.at("middle_name"),
                  last = c.at("last_name");
        std::vector<std::pair<qint64, JoinedMember>> read;
        while (c.next())
            read.emplace_back(c.count(key), JoinedMember{c.text(number), memberName(c, first, middle, last)});
        // The table gives them by id already; the sort is for a file that does not.
        const auto byId = [](const auto& a, const auto& b) { return a.first < b.first; };
        if (!std::is_sorted(read.begin(), read.end(), byId))
            std::stable_sort(read.begin(), read.end(), byId);
        all.ids.reserve(read.size());
        all.members.reserve(read.size());
        for (auto& [key, m] : read) {
            all.ids.push_back(key);
            all.members.push_back(std::move(m));
        }
        if (!all.ids.empty()) {
            // Unsigned: ids may be any 64-bit values, and their distance must not overflow.
            const quint64 span = quint64(all.ids.back()) - quint64(all.ids.front());
            if (span < 4 * quint64(all.ids.size()) + 1024) {
                all.places.assign(size_t(span + 1), -1);
                for (size_t i = 0; i < all.ids.size(); ++i)
                    all.places[size_t(quint64(all.ids[i]) - quint64(all.ids.front()))] = qint32(i);
            }
        }
    }
    if (!id)
        return nullptr;
    if (!m_members->places.empty()) {
        if (*id < m_members->ids.front())
            return nullptr;
        const quint64 at = quint64(*id) - quint64(m_members->ids.front());
        if (at >= m_members->places.size() || m_members->places[size_t(at)] < 0)
            return nullptr;
        return &m_members->members[size_t(m_members->places[size_t(at)])];
    }
    const auto it = std::lower_bound(m_members->ids.begin(), m_members->ids.end(), *id);
    if (it == m_members->ids.end() || *it != *id)
        return nullptr;
    return &m_members->members[size_t(it - m_members->ids.begin())];
}

QString LocalExportTables::giver(RowCursor& c, int anonymous, const JoinedMember* m, int contributor)
{
    if (c.flag(anonymous))
        return QStringLiteral("ANONYMOUS");
    if (m != nullptr && m->name)
        return *m->name;
    return c.text(contributor).value_or(QString());
}

void LocalExportTables::contributions(ExportTable& t)
{
    t.columns = columnsOf({{"Receipt No", text}, {"Date", date}, {"Member No", text}, {"Giver", text}, {"Anonymous", yesno},
                           {"Payment Method", text}, {"Reference", text}, {"Currency", text}, {"Total", money}, {"Base Amount", money},
                           {"Status", text}, {"Funds", text}, {"Posted On", date}, {"Source", text}});
    const Condition where = both(range(QStringLiteral("x.date"), m_filter), statusClause(QStringLiteral("x.status"), m_filter));

    // The fund lines of the contributions in the table, in the order they were stored;
    // without a filter every line belongs to the table. Kept as numbers and sorted by their
    // contribution, the line order kept within it; each gift's text is made once, at its
    // own length, when its row is.
    struct Line {
        qint64 owner;
        qint64 fund;
        double amount;
    };
    std::vector<Line> lines;
    QHash<qint64, QString> prefixes;  // "<fund name> " by fund id; empty for a fund without a name
    DenseSlots<const QString*> prefixSlots{1 << 16};  // the same by fund id, read per line
    {
        RowCursor l(db(), where.args.isEmpty() ? QStringLiteral("SELECT contribution_id, fund_id, amount FROM contribution_lines ORDER BY id")
                                               : QStringLiteral("SELECT l.contribution_id, l.fund_id, l.amount FROM contribution_lines l "
                                                                "JOIN contributions x ON x.id = l.contribution_id WHERE ") +
                                                     where.sql + QStringLiteral(" ORDER BY l.id"),
                    where.args);
        const int owner = l.at("contribution_id"), fund = l.at("fund_id"), amount = l.at("amount");
        while (l.next()) {
            const qint64 fundId = l.count(fund);
            if (!prefixes.contains(fundId)) {
                const std::optional<QString> fundName = m_repo.name(l.integer(fund));
                prefixes.insert(fundId, fundName ? *fundName + u' ' : QString());
            }
            lines.push_back(Line{l.count(owner), fundId, l.real(amount)});
        }
    }
    // QHash keeps its values where they are while nothing is inserted.
    const auto prefixOf = [&](qint64 fund) -> const QString& {
        if (const QString** slot = prefixSlots.at(fund)) {
            if (*slot == nullptr)
                *slot = &*prefixes.constFind(fund);
            return **slot;
        }
        return *prefixes.constFind(fund);
    };
    const auto byOwner = [](const Line& a, const Line& b) { return a.owner < b.owner; };
    if (!std::is_sorted(lines.begin(), lines.end(), byOwner))
        std::stable_sort(lines.begin(), lines.end(), byOwner);
    // Each line reads "<fund> 1500.00"; a gift without lines has an empty text. The text is
    // written once into a buffer kept between gifts and copied out at its exact length: half
    // a million of these texts fill a few thousand fresh pages more when each keeps room it
    // never uses.
    QString written;
    const auto fundsOf = [&](qint64 contribution) {
        const auto [from, to] = std::equal_range(lines.begin(), lines.end(), Line{contribution, 0, 0.0}, byOwner);
        if (from == to)
            return QString();
        written.resize(0);
        for (auto line = from; line != to; ++line) {
            if (line != from)
                written += QLatin1String("; ");
            written += prefixOf(line->fund);
            char figure[64];
            const auto end = std::to_chars(figure, figure + sizeof figure, line->amount, std::chars_format::fixed, 2).ptr;
            written += QLatin1String(figure, end - figure);
        }
        return QString(written.constData(), written.size());
    };

    RowCursor c(db(), QStringLiteral("SELECT x.* FROM contributions x WHERE ") + where.sql + QStringLiteral(" ORDER BY x.date, x.number"), where.args);
    const int id = c.at("id"), number = c.at("number"), dateOf = c.at("date"), memberId = c.at("member_id"), anonymous = c.at("is_anonymous"),
              contributor = c.at("contributor_name"), method = c.at("payment_method_id"), reference = c.at("reference"),
              currency = c.at("currency_id"), total = c.at("total"), rate = c.at("exchange_rate"), status = c.at("status"),
              postedAt = c.at("posted_at"), source = c.at("source");
    while (c.next()) {
        const JoinedMember* m = member(c.integer(memberId));
        const double amount = c.real(total);
        const double exchange = c.isNull(rate) ? 1.0 : c.real(rate);
        addRow(t, textCell(c, number), day(c, dateOf), m ? cell(m->number) : ExportCell{}, giver(c, anonymous, m, contributor),
                       c.flag(anonymous), name(c.integer(method)), textCell(c, reference), code(c.integer(currency)), amount, Money::round(amount * exchange),
                       pooled(m_statuses, c, status, upperText), fundsOf(c.count(id)), postedOn(c, postedAt),
                       pooled(m_sources, c, source, sameText));
    }
}

void LocalExportTables::givingByFund(ExportTable& t)
{
    t.columns = columnsOf({{"Receipt No", text}, {"Date", date}, {"Member No", text}, {"Giver", text}, {"Fund", text}, {"Amount", money},
                           {"Currency", text}, {"Payment Method", text}, {"Status", text}, {"Pledge No", text}});
    const Condition where = both(range(QStringLiteral("x.date"), m_filter), statusClause(QStringLiteral("x.status"), m_filter));
    RowCursor c(db(), QStringLiteral("SELECT l.fund_id, l.amount, p.number AS pledge_number, x.* FROM contribution_lines l "
                                  "JOIN contributions x ON x.id = l.contribution_id LEFT JOIN pledges p ON p.id = l.pledge_id WHERE ") +
                       where.sql + QStringLiteral(" ORDER BY x.date, x.number, l.id"),
             where.args);
    const int fund = c.at("fund_id"), amount = c.at("amount"), pledge = c.at("pledge_number"), number = c.at("number"), dateOf = c.at("date"),
              memberId = c.at("member_id"), anonymous = c.at("is_anonymous"), contributor = c.at("contributor_name"),
              currency = c.at("currency_id"), method = c.at("payment_method_id"), status = c.at("status");
    while (c.next()) {
        const JoinedMember* m = member(c.integer(memberId));
        addRow(t, cell(c.text(number)), day(c, dateOf), m ? cell(m->number) : ExportCell{}, giver(c, anonymous, m, contributor),
                       name(c.integer(fund)), c.real(amount), code(c.integer(currency)), name(c.integer(method)),
                       pooled(m_statuses, c, status, upperText), cell(c.text(pledge)));
    }
}

void LocalExportTables::pledges(ExportTable& t)
{
    t.columns = columnsOf({{"Pledge No", text}, {"Campaign", text}, {"Member No", text}, {"Member", text}, {"Pledged", money}, {"Paid", money},
                           {"Balance", money}, {"Pledge Date", date}, {"Frequency", text}, {"Start Date", date}, {"End Date", date},
                           {"Status", text}});
    const Condition where = range(QStringLiteral("x.pledge_date"), m_filter);
    RowCursor c(db(), QStringLiteral("SELECT x.*, c.name AS campaign_name, ") + memberColumns + QStringLiteral(" FROM pledges x ") + joinMember +
                       QStringLiteral(" LEFT JOIN campaigns c ON c.id = x.campaign_id WHERE ") + where.sql + QStringLiteral(" ORDER BY x.number"),
             where.args);
    // What posted lines paid towards each pledge, one statement prepared once for them all.
    RowCursor paidBy(db(), LocalChurchRepository::pledgePaidSql());
    const int id = c.at("id"), number = c.at("number"), campaign = c.at("campaign_name"), memberNumber = c.at("m_member_number"),
              first = c.at("m_first_name"), middle = c.at("m_middle_name"), last = c.at("m_last_name"), amount = c.at("amount"),
              pledgedOn = c.at("pledge_date"), frequency = c.at("frequency_id"), start = c.at("start_date"), end = c.at("end_date"),
              status = c.at("status_id");
    while (c.next()) {
        paidBy.restart(c.count(id));
        const double pledged = c.real(amount);
        const double paid = paidBy.next() ? Money::round(paidBy.real(0)) : 0.0;
        addRow(t, cell(c.text(number)), cell(c.text(campaign)), cell(c.text(memberNumber)), cell(memberName(c, first, middle, last)), pledged,
                       paid, LocalChurchRepository::pledgeBalance(pledged, paid), day(c, pledgedOn), name(c.integer(frequency)), day(c, start), day(c, end),
                       name(c.integer(status)));
    }
}

void LocalExportTables::campaigns(ExportTable& t)
{
    t.columns = columnsOf({{"Name", text}, {"Fund", text}, {"Goal", money}, {"Pledged", money}, {"Received", money}, {"Pledgers", number},
                           {"Start Date", date}, {"End Date", date}, {"Active", yesno}});
    QHash<qint64, const Campaign*> byId;
    for (const Campaign& campaign : m_progress)
        byId.insert(campaign.id, &campaign);
    const Condition where = range(QStringLiteral("start_date"), m_filter);
    RowCursor c(db(), QStringLiteral("SELECT * FROM campaigns WHERE ") + where.sql + QStringLiteral(" ORDER BY start_date"), where.args);
    const int id = c.at("id"), nameOf = c.at("name"), fund = c.at("fund_id"), goal = c.at("goal"), start = c.at("start_date"), end = c.at("end_date"),
              active = c.at("is_active");
    while (c.next()) {
        // Only active campaigns have progress figures; the others show zeros.
        const Campaign* p = byId.value(c.count(id));
        addRow(t, cell(c.text(nameOf)), name(c.integer(fund)), c.real(goal), p ? p->pledged : 0.0, p ? p->received : 0.0,
                       p ? p->pledgers : qint64(0), day(c.text(start)), day(c.text(end)), c.flag(active));
    }
}

void LocalExportTables::groups(ExportTable& t)
{
    t.columns = columnsOf({{"Code", text}, {"Name", text}, {"Type", text}, {"Campus", text}, {"Leader", text}, {"Members", number},
                           {"Meeting Day", text}, {"Meeting Time", text}, {"Location", text}, {"Active", yesno}});
    RowCursor c(db(), QStringLiteral("SELECT x.*, (SELECT COUNT(*) FROM group_members gm WHERE gm.group_id = x.id AND gm.left_on IS NULL) AS member_count, "
                                  "m.first_name AS m_first_name, m.middle_name AS m_middle_name, m.last_name AS m_last_name "
                                  "FROM groups x LEFT JOIN members m ON m.id = x.leader_id ORDER BY x.name"));
    const int codeOf = c.at("code"), nameOf = c.at("name"), type = c.at("type_id"), campus = c.at("campus_id"), first = c.at("m_first_name"),
              middle = c.at("m_middle_name"), last = c.at("m_last_name"), members = c.at("member_count"), meetingDay = c.at("meeting_day"),
              meetingTime = c.at("meeting_time"), location = c.at("meeting_location"), active = c.at("is_active");
    while (c.next()) {
        addRow(t, cell(c.text(codeOf)), cell(c.text(nameOf)), name(c.integer(type)), name(c.integer(campus)),
                       cell(memberName(c, first, middle, last)), c.count(members), cell(c.text(meetingDay)), cell(c.text(meetingTime)),
                       cell(c.text(location)), c.flag(active));
    }
}

void LocalExportTables::groupMembers(ExportTable& t)
{
    t.columns = columnsOf({{"Group Code", text}, {"Group", text}, {"Member No", text}, {"Member", text}, {"Role", text}, {"Joined", date},
                           {"Left", date}});
    RowCursor c(db(), QStringLiteral("SELECT x.*, g.code AS g_code, g.name AS g_name, ") + memberColumns +
                       QStringLiteral(" FROM group_members x LEFT JOIN members m ON m.id = x.member_id JOIN groups g ON g.id = x.group_id "
                                      "ORDER BY g.name, m.first_name, m.last_name"));
    const int groupCode = c.at("g_code"), groupName = c.at("g_name"), memberNumber = c.at("m_member_number"), first = c.at("m_first_name"),
              middle = c.at("m_middle_name"), last = c.at("m_last_name"), role = c.at("role_id"), joined = c.at("joined_on"), left = c.at("left_on");
    while (c.next()) {
        addRow(t, cell(c.text(groupCode)), cell(c.text(groupName)), cell(c.text(memberNumber)), cell(memberName(c, first, middle, last)),
                       name(c.integer(role)), day(c.text(joined)), day(c.text(left)));
    }
}

void LocalExportTables::attendance(ExportTable& t)
{
    t.columns = columnsOf({{"Date", date}, {"Service Type", text}, {"Campus", text}, {"Theme", text}, {"Preacher", text}, {"Men", number},
                           {"Women", number}, {"Youth", number}, {"Children", number}, {"Total", number}, {"Visitors", number},
                           {"New Converts", number}});
    const Condition where = range(QStringLiteral("date"), m_filter);
    RowCursor c(db(), QStringLiteral("SELECT * FROM services WHERE ") + where.sql + QStringLiteral(" ORDER BY date"), where.args);
    const int dateOf = c.at("date"), type = c.at("service_type_id"), campus = c.at("campus_id"), theme = c.at("theme"), preacher = c.at("preacher"),
              men = c.at("men"), women = c.at("women"), youth = c.at("youth"), children = c.at("children"), visitors = c.at("visitors"),
              converts = c.at("new_converts");
    while (c.next()) {
        const qint64 m = c.count(men), w = c.count(women), y = c.count(youth), ch = c.count(children);
        // Visitors are counted apart and are not part of the total.
        addRow(t, day(c.text(dateOf)), name(c.integer(type)), name(c.integer(campus)), cell(c.text(theme)), cell(c.text(preacher)), m, w, y, ch,
                       m + w + y + ch, c.count(visitors), c.count(converts));
    }
}

void LocalExportTables::followUps(ExportTable& t)
{
    t.columns = columnsOf({{"Member No", text}, {"Member", text}, {"Type", text}, {"Status", text}, {"Due Date", date}, {"Assigned To", text},
                           {"Completed On", date}, {"Outcome", text}});
    const Condition where = range(QStringLiteral("x.due_date"), m_filter);
    RowCursor c(db(), QStringLiteral("SELECT x.*, ") + memberColumns + QStringLiteral(" FROM follow_ups x ") + joinMember + QStringLiteral(" WHERE ") +
                       where.sql + QStringLiteral(" ORDER BY x.due_date"),
             where.args);
    const int memberNumber = c.at("m_member_number"), first = c.at("m_first_name"), middle = c.at("m_middle_name"), last = c.at("m_last_name"),
              type = c.at("type_id"), status = c.at("status"), due = c.at("due_date"), assigned = c.at("assigned_to"),
              completed = c.at("completed_on"), outcome = c.at("outcome");
    while (c.next()) {
        addRow(t, cell(c.text(memberNumber)), cell(memberName(c, first, middle, last)), name(c.integer(type)), upper(c.text(status)),
                       day(c.text(due)), cell(c.text(assigned)), day(c.text(completed)), cell(c.text(outcome)));
    }
}

void LocalExportTables::documents(ExportTable& t)
{
    t.columns = columnsOf({{"Title", text}, {"Category", text}, {"Member No", text}, {"Owner", text}, {"Date", date}, {"Reference No", text},
                           {"File", text}, {"Size (KB)", number}, {"Description", text}});
    const Condition where = range(QStringLiteral("x.document_date"), m_filter);
    // The file bytes are never read for the table.
    RowCursor c(db(), QStringLiteral("SELECT x.id, x.title, x.category_id, x.document_date, x.reference_number, x.file_name, x.size, x.description, ") +
                       memberColumns + QStringLiteral(" FROM documents x ") + joinMember + QStringLiteral(" WHERE ") + where.sql +
                       QStringLiteral(" ORDER BY x.document_date"),
             where.args);
    const int title = c.at("title"), category = c.at("category_id"), memberNumber = c.at("m_member_number"), first = c.at("m_first_name"),
              middle = c.at("m_middle_name"), last = c.at("m_last_name"), dateOf = c.at("document_date"), reference = c.at("reference_number"),
              file = c.at("file_name"), size = c.at("size"), description = c.at("description");
    while (c.next()) {
        // Whole kilobytes, rounded up: 1 byte and 1024 bytes are 1 KB, 1025 bytes 2 KB.
        const qint64 bytes = c.count(size);
        const qint64 kilobytes = bytes > 0 ? (bytes + 1023) / 1024 : 0;
        addRow(t, cell(c.text(title)), name(c.integer(category)), cell(c.text(memberNumber)),
                       memberName(c, first, middle, last).value_or(QStringLiteral("CHURCH")), day(c.text(dateOf)), cell(c.text(reference)),
                       cell(c.text(file)), kilobytes, cell(c.text(description)));
    }
}

void LocalExportTables::sermons(ExportTable& t)
{
    t.columns = columnsOf({{"Title", text}, {"Type", text}, {"Topic", text}, {"Speaker", text}, {"Date", date}, {"Scripture", text},
                           {"Series", text}, {"Summary", text}, {"YouTube", text}, {"Published", yesno}});
    const Condition where = range(QStringLiteral("date"), m_filter);
    // The cover pictures are never read for the table.
    RowCursor c(db(), QStringLiteral("SELECT id, title, type_id, topic_id, speaker, date, scripture, series, summary, youtube_url, is_published "
                                  "FROM sermons WHERE ") + where.sql + QStringLiteral(" ORDER BY date DESC"),
             where.args);
    const int title = c.at("title"), type = c.at("type_id"), topic = c.at("topic_id"), speaker = c.at("speaker"), dateOf = c.at("date"),
              scripture = c.at("scripture"), series = c.at("series"), summary = c.at("summary"), youtube = c.at("youtube_url"),
              published = c.at("is_published");
    while (c.next()) {
        addRow(t, cell(c.text(title)), name(c.integer(type)), name(c.integer(topic)), cell(c.text(speaker)), day(c.text(dateOf)),
                       cell(c.text(scripture)), cell(c.text(series)), cell(c.text(summary)), cell(c.text(youtube)), c.flag(published));
    }
}

QCoro::Task<QList<ExportKind>> LocalChurchRepository::exportKinds()
{
    const Me user = co_await me();
    QList<ExportKind> kinds = storeExportKinds();
    for (ExportKind& k : kinds)
        k.allowed = user.can(entityOfKind().value(k.kind), EntityAction::read);
    co_return kinds;
}

QCoro::Task<ExportTable> LocalChurchRepository::exportTable(QString kind, ExportFilter filter)
{
    const ExportKind* found = findKind(kind);
    if (found == nullptr)
        throw ApiException(QStringLiteral("Unknown export \"%1\".").arg(kind), 404);
    auto job = [this, kind, filter, label = found->label] {
        const Me user = reading([&] { return meNow(); });
        if (!user.can(entityOfKind().value(kind), EntityAction::read))
            throw ApiException(ErrorText::noPermission, 403);
        QList<Campaign> progress;
        if (kind == ExportKindKey::campaigns)
            progress = reading([&] { return campaignList(); });

        return reading([&] {
            // Every lookup a cell names comes from the cache, loaded once here.
            loadLookups();
            ExportTable t;
            t.kind = kind;
            t.title = label;
            LocalExportTables tables(*this, filter, progress);
            (tables.*LocalExportTables::builderOf(kind))(t);
            return t;
        });
    };
    // Named first: this compiler can destroy a temporary inside a co_await twice.
    QCoro::Task<ExportTable> table = onFile(std::move(job));
    co_return co_await std::move(table);
}
