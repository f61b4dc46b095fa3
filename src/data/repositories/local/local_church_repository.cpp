/*
 * Answers queries and writes against one church's SQLite file through a small set of SQL helpers
 * that other operations build on. A job sets the connection, a helper leases a prepared statement
 * for its SQL text, binds the values, steps it and copies the rows into maps, and the lease resets
 * the statement for the next use. Lookup rows are read once into a cache, and the names, defaults
 * and id sets are worked out from that. The helpers share the connection, the cache and the kept
 * statements without locks, so they must run inside a job on the file's worker.
 */
#include "data/repositories/local/local_church_repository.h"

#include "data/local/local_database.h"
#include "data/local/local_row_cursor.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QDate>
#include <QTime>

#include <algorithm>
#include <stdexcept>

LocalChurchRepository::LocalChurchRepository(std::shared_ptr<LocalDatabase> database, QString userName, DocumentDownload downloadDocument,
                                             std::shared_ptr<Clock> clock)
    : m_database(std::move(database)), m_userName(std::move(userName)), m_downloadDocument(std::move(downloadDocument)), m_clock(std::move(clock))
{
}

LocalChurchRepository::~LocalChurchRepository()
{
    // The kept statements end on the worker, which may be running another job of the file.
    if (!m_statements.empty())
        m_database->releaseOnWorker(std::move(m_statements));
}

// `reading` and `writing` pass an ApiException on unchanged, so this text reaches the caller as it
// stands.
void LocalChurchRepository::notAvailableYet(const QString& what)
{
    throw ApiException(QStringLiteral("%1 are not available in the offline mode yet.").arg(what));
}

SQLite::Database& LocalChurchRepository::db() const
{
    // OnConnection sets the pointer when a job starts and clears it when the job ends, so null
    // means that no job is running.
    if (m_connection == nullptr)
        throw std::logic_error("a repository helper ran outside a job of the church file");
    return *m_connection;
}

// SQLite's plain BEGIN is deferred: the state of the file is fixed by the first SELECT that
// follows, not here. If BEGIN throws, the destructor does not run, so no COMMIT ends a transaction
// that belongs to someone else.
LocalChurchRepository::ReadSnapshot::ReadSnapshot(SQLite::Database& db) : m_db(&db)
{
    // A transaction of its own: "BEGIN" fails rather than join one left open.
    db.exec("BEGIN");
}

// Calls the C function because SQLiteCpp's exec throws on failure, and an exception leaving a
// destructor would end the program.
LocalChurchRepository::ReadSnapshot::~ReadSnapshot()
{
    // Ending a read transaction cannot lose anything; a failure here leaves it to SQLite.
    sqlite3_exec(m_db->getHandle(), "COMMIT", nullptr, nullptr, nullptr);
}

// ---- SQL ----

struct LocalChurchRepository::KeptStatement {
    // Compiles the SQL at once, so faulty text throws here, before the map gets an entry for it.
    KeptStatement(SQLite::Database& db, const QString& sql) : statement(db, sql.toStdString()) {}
    SQLite::Statement statement;
    // True while a Prepared lease holds the statement; such an entry must be neither shared nor
    // erased.
    bool busy = false;
};

// Leases the statement kept under this exact SQL text, compiling it on first use. The map holds
// its entries by pointer, so the addresses taken here stay good when a nested query adds entries
// and the map rehashes.
LocalChurchRepository::Prepared::Prepared(const LocalChurchRepository& repository, const QString& sql)
{
    auto& kept = repository.m_statements;
    auto it = kept.find(sql);
    if (it == kept.end()) {
        // Texts that carry their own values (id lists) would pile up; start over now and then.
        if (kept.size() >= 256) {
            // Busy entries survive the sweep because a live lease points into them; the map may
            // therefore stay above 256 for a while.
            for (auto k = kept.begin(); k != kept.end();)
                k = k->second->busy ? std::next(k) : kept.erase(k);
        }
        it = kept.emplace(sql, std::make_unique<KeptStatement>(repository.db(), sql)).first;
    }
    // The same text is being stepped further up the call stack. Sharing that statement would
    // rebind it and lose the outer query's place, so this lease gets a private one.
    if (it->second->busy) {
        m_own = std::make_unique<SQLite::Statement>(repository.db(), sql.toStdString());
        m_statement = m_own.get();
        return;
    }
    it->second->busy = true;
    m_busy = &it->second->busy;
    m_statement = &it->second->statement;
}

LocalChurchRepository::Prepared::~Prepared()
{
    // A private statement never set the busy pointer; its unique_ptr finalizes it.
    if (m_busy == nullptr)
        return;
    // Resetting after a failed step reports that step's error again. tryReset returns it as a code
    // instead of throwing, which a destructor needs while an exception may already be on its way.
    m_statement->tryReset();
    try {
        m_statement->clearBindings();  // lets go of bound texts and blobs; cannot fail in SQLite
    } catch (...) {
    }
    *m_busy = false;
}

// Binds the arguments to the `?` placeholders in order. Fewer arguments than placeholders leave
// the rest NULL, as a lease starts with cleared bindings; one too many makes SQLite report a range
// error, which throws.
void LocalChurchRepository::bind(SQLite::Statement& statement, const QVariantList& args)
{
    for (int i = 0; i < args.size(); ++i) {
        const QVariant& v = args.at(i);
        const int index = i + 1;
        // Tests the variant itself, not its content: an empty variant is written as NULL, while a
        // variant holding a null QString goes on to the text case and is written as empty text.
        if (v.isNull()) {
            statement.bind(index);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
            // SQLite has no boolean type, so true is stored as 1 and false as 0.
            statement.bind(index, static_cast<int64_t>(v.toLongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            statement.bind(index, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            // This buffer ends with the case, before the statement runs; that works because this
            // form of bind has SQLite copy the bytes.
            const QByteArray bytes = v.toByteArray();
            statement.bind(index, bytes.constData(), int(bytes.size()));
            break;
        }
        default:
            // Whatever else the variant holds is stored as its toString text, so a type without
            // such a conversion ends up as empty text.
            statement.bind(index, v.toString().toStdString());
            break;
        }
    }
}

// Copies the current row into a map keyed by column name. When two result columns share a name the
// later one wins, so joins have to give theirs distinct aliases.
LocalChurchRepository::Row LocalChurchRepository::readRow(SQLite::Statement& statement)
{
    Row row;
    const int columns = statement.getColumnCount();
    for (int i = 0; i < columns; ++i) {
        const SQLite::Column column = statement.getColumn(i);
        const QString name = QString::fromUtf8(column.getName());
        switch (column.getType()) {
        case SQLITE_INTEGER:
            row.insert(name, qint64(column.getInt64()));
            break;
        case SQLITE_FLOAT:
            row.insert(name, column.getDouble());
            break;
        case SQLITE_TEXT:
            // The byte count is passed along so that text holding a NUL character is not cut
            // short.
            row.insert(name, QString::fromUtf8(column.getText(), column.getBytes()));
            break;
        case SQLITE_BLOB:
            row.insert(name, QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes()));
            break;
        default:
            // A NULL column keeps its key with an invalid variant, so callers test the value with
            // isNull rather than look for the key.
            row.insert(name, QVariant());
            break;
        }
    }
    return row;
}

QList<LocalChurchRepository::Row> LocalChurchRepository::query(const QString& sql, const QVariantList& args) const
{
    const Prepared prepared(*this, sql);
    SQLite::Statement& statement = *prepared;
    bind(statement, args);
    QList<Row> rows;
    // Rows are copied out in full before the lease ends, so the result does not depend on the
    // statement and callers may run more SQL while looping over it.
    while (statement.executeStep())
        rows.append(readRow(statement));
    return rows;
}

std::optional<LocalChurchRepository::Row> LocalChurchRepository::queryRow(const QString& sql, const QVariantList& args) const
{
    const Prepared prepared(*this, sql);
    SQLite::Statement& statement = *prepared;
    bind(statement, args);
    // Steps once: further matches are not read, and the lease's reset drops them.
    if (!statement.executeStep())
        return std::nullopt;
    return readRow(statement);
}

int LocalChurchRepository::execute(const QString& sql, const QVariantList& args) const
{
    const Prepared prepared(*this, sql);
    SQLite::Statement& statement = *prepared;
    bind(statement, args);
    // exec throws when the statement yields a row, so a SELECT belongs in `query`, `queryRow` or
    // `count`.
    return statement.exec();
}

qint64 LocalChurchRepository::insertRow(const QString& table, const Columns& values) const
{
    // An import writes thousands of rows of the same columns through here in one job: the
    // statement's text is made once per table and columns, and kept per thread (each file's
    // worker its own), so a row only binds its values.
    struct InsertText {
        QStringList columns;
        QString sql;
    };
    static thread_local QHash<QString, InsertText> texts;
    // A table's first use creates an empty entry, which fails the comparison below and gets its
    // text built. The reference stays good because nothing later in this method adds to the map.
    InsertText& text = texts[table];
    // Order counts as well as names, since the placeholders are filled by position. The size test
    // comes first so that std::equal does not run past the shorter list. One text is kept per
    // table, so a different column list replaces the one before.
    const bool same = text.columns.size() == values.size() &&
                      std::equal(values.begin(), values.end(), text.columns.begin(), [](const auto& v, const QString& c) { return v.first == c; });
    if (!same) {
        text.columns.clear();
        QString sql;
        sql.reserve(table.size() + 32 + values.size() * 24);
        sql += QLatin1String("INSERT INTO ") + table + QLatin1String(" (");
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                sql += QLatin1String(", ");
            sql += values.at(i).first;
            text.columns << values.at(i).first;
        }
        // Columns a and b of table t give "INSERT INTO t (a, b) VALUES (?, ?)".
        sql += QLatin1String(") VALUES (");
        for (qsizetype i = 0; i < values.size(); ++i)
            sql += i > 0 ? QLatin1String(", ?") : QLatin1String("?");
        sql += u')';
        text.sql = std::move(sql);
    }
    QVariantList args;
    args.reserve(values.size());
    for (const auto& value : values)
        args << value.second;
    execute(text.sql, args);
    // SQLite keeps this id per connection, so it has to be read before another insert runs on it.
    return db().getLastInsertRowid();
}

// Yields 0 when no row has the id. `values` must name at least one column, as SQL allows no empty
// SET list.
int LocalChurchRepository::updateRow(const QString& table, qint64 id, const Columns& values) const
{
    QStringList sets;
    QVariantList args;
    for (const auto& [column, value] : values) {
        sets << column + QStringLiteral(" = ?");
        args << value;
    }
    // The id goes last because its placeholder follows those of the SET list: two columns give
    // "SET a = ?, b = ? WHERE id = ?" and three arguments.
    args << id;
    return execute(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table, sets.join(QStringLiteral(", "))), args);
}

// ---- lookup cache ----

bool LocalChurchRepository::Lookup::flag(const char* key) const
{
    const auto it = extra.find(key);
    return it != extra.end() && it->is_boolean() && it->get<bool>();
}

// A missing key or a value that is not a boolean counts as true, so a document category stored
// without these keys is offered both for members and for the church.
bool LocalChurchRepository::Lookup::flagUnlessFalse(const char* key) const
{
    const auto it = extra.find(key);
    return !(it != extra.end() && it->is_boolean() && !it->get<bool>());
}

const QList<LocalChurchRepository::Lookup>& LocalChurchRepository::loadLookups() const
{
    if (m_cache)
        return *m_cache;
    QList<Lookup> rows;
    QHash<qint64, qsizetype> index;
    // Prepared directly rather than leased: once the cache is filled this text does not run again
    // for the instance.
    SQLite::Statement statement(db(), "SELECT id, kind, code, name, extra, is_active, sort_order FROM lookups ORDER BY kind, sort_order, name");
    while (statement.executeStep()) {
        Lookup l;
        l.id = statement.getColumn(0).getInt64();
        l.kind = QString::fromUtf8(statement.getColumn(1).getText());
        if (!statement.getColumn(2).isNull())
            l.code = QString::fromUtf8(statement.getColumn(2).getText());
        l.name = QString::fromUtf8(statement.getColumn(3).getText());
        if (!statement.getColumn(4).isNull()) {
            const SQLite::Column extra = statement.getColumn(4);
            Json parsed = json::parse(QByteArray(extra.getText(), extra.getBytes()));
            // Valid JSON of another shape, such as an array, is dropped, so that `flag` and the
            // other readers can call find on an object.
            if (parsed.is_object())
                l.extra = std::move(parsed);
        }
        // A NULL counts as active; a stored number other than 1 does not.
        l.isActive = statement.getColumn(5).isNull() || statement.getColumn(5).getInt64() == 1;
        // SQL sorts a NULL order before negative ones, yet here it counts as 0. Orders NULL, -1
        // and 5 are thus cached as 0, -1, 5, and `kind` sorts them again into -1, 0, 5.
        l.sortOrder = statement.getColumn(6).isNull() ? 0 : statement.getColumn(6).getInt64();
        // The size before the append is the position this row is about to take.
        index.insert(l.id, rows.size());
        rows.append(std::move(l));
    }
    // Both members are set after the last row is read: a failure on the way leaves the cache
    // unset, and the next call loads it again.
    m_cacheIndex = std::move(index);
    m_cache = std::move(rows);
    return *m_cache;
}

// Finds inactive rows too, so a record that refers to a retired lookup still gets its name. The
// pointer leads into the cache and must not outlive the repository.
const LocalChurchRepository::Lookup* LocalChurchRepository::lookup(std::optional<qint64> id) const
{
    if (!id)
        return nullptr;
    const QList<Lookup>& all = loadLookups();
    const auto it = m_cacheIndex.constFind(*id);
    return it == m_cacheIndex.constEnd() ? nullptr : &all.at(*it);
}

QList<LocalChurchRepository::Lookup> LocalChurchRepository::kind(const QString& kind, bool activeOnly) const
{
    QList<Lookup> out;
    for (const Lookup& l : loadLookups()) {
        if (l.kind == kind && (l.isActive || !activeOnly))
            out.append(l);
    }
    // The cache is already in name order within a sort order; the stable sort keeps it.
    std::stable_sort(out.begin(), out.end(), [](const Lookup& a, const Lookup& b) { return a.sortOrder < b.sortOrder; });
    return out;
}

// Takes the first active row flagged as default, else the first active row in sort order; none
// when the kind has no active rows.
std::optional<LocalChurchRepository::Lookup> LocalChurchRepository::defaultLookup(const QString& kindKey) const
{
    const QList<Lookup> rows = kind(kindKey);
    for (const Lookup& l : rows) {
        if (l.flag("isDefault"))
            return l;
    }
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// Matches without regard to case and includes inactive rows. The text is not trimmed here.
std::optional<LocalChurchRepository::Lookup> LocalChurchRepository::byCode(const QString& kindKey, const std::optional<QString>& text) const
{
    if (!text)
        return std::nullopt;
    const QString target = text->toUpper();
    const QList<Lookup> rows = kind(kindKey, false);
    // Codes are tried over the whole list before any name: for "CASH", a row with that code wins
    // over an earlier row that is merely named "Cash".
    for (const Lookup& l : rows) {
        if (l.code && l.code->toUpper() == target)
            return l;
    }
    for (const Lookup& l : rows) {
        if (l.name.toUpper() == target)
            return l;
    }
    return std::nullopt;
}

std::optional<QString> LocalChurchRepository::name(std::optional<qint64> id) const
{
    const Lookup* l = lookup(id);
    if (l == nullptr)
        return std::nullopt;
    return l->name;
}

// Retired statuses are included, so members who still hold one keep counting as active.
QSet<qint64> LocalChurchRepository::activeStatusIds() const
{
    QSet<qint64> ids;
    for (const Lookup& l : kind(LookupKind::memberStatus, false)) {
        if (l.flag("countsAsActive"))
            ids.insert(l.id);
    }
    return ids;
}

QSet<qint64> LocalChurchRepository::visitorTypeIds() const
{
    QSet<qint64> ids;
    for (const Lookup& l : kind(LookupKind::membershipType, false)) {
        // Either sign is enough: the flag, or the exact upper-case code. A row without a code does
        // not equal it.
        if (l.flag("isVisitor") || l.code == QStringLiteral("VISITOR"))
            ids.insert(l.id);
    }
    return ids;
}

QString LocalChurchRepository::in(const QSet<qint64>& ids)
{
    if (ids.isEmpty())
        return QStringLiteral("(NULL)");
    // A QSet has no fixed order. Sorting gives equal sets equal SQL text, so the statement kept
    // for that text is found again instead of being compiled anew.
    QList<qint64> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList parts;
    for (qint64 id : sorted)
        parts << QString::number(id);
    return u'(' + parts.join(u',') + u')';
}

namespace {

// The parameter is `auto` because Lookup is a private type of the repository, which this free
// function cannot name.
LookupItem plainItem(const auto& l) { return LookupItem{.id = l.id, .code = l.code.value_or(QString()), .name = l.name}; }

}  // namespace

// The first `kind` call fills the cache if need be; the other lists are filtered from memory.
// `kind` is called with its default here, so inactive rows are left out.
QCoro::Task<Lookups> LocalChurchRepository::lookups()
{
    return readJob([this] {
        const auto plain = [&](const QString& kindKey) {
            QList<LookupItem> items;
            for (const Lookup& l : kind(kindKey))
                items.append(plainItem(l));
            return items;
        };
        Lookups out;
        out.funds = plain(LookupKind::fund);
        for (const Lookup& l : kind(LookupKind::paymentMethod)) {
            out.paymentMethods.append(PaymentMethodItem{.id = l.id,
                                                        .code = l.code.value_or(QString()),
                                                        .name = l.name,
                                                        .requiresReference = l.flag("requiresReference"),
                                                        .isMobileMoney = l.flag("isMobileMoney")});
        }
        for (const Lookup& l : kind(LookupKind::currency)) {
            const QString code = l.code.value_or(QString());
            // A currency without a text symbol shows its code instead, and one without a numeric
            // rate gets 1.0.
            const auto symbol = l.extra.find("symbol");
            const auto rate = l.extra.find("exchangeRate");
            out.currencies.append(CurrencyItem{
                .id = l.id,
                .code = code,
                .name = l.name,
                .symbol = symbol != l.extra.end() && symbol->is_string() ? QString::fromStdString(symbol->get<std::string>()) : code,
                .exchangeRate = rate != l.extra.end() && rate->is_number() ? rate->get<double>() : 1.0,
                .isBase = l.flag("isBase")});
        }
        out.genders = plain(LookupKind::gender);
        out.maritalStatuses = plain(LookupKind::maritalStatus);
        out.memberStatuses = plain(LookupKind::memberStatus);
        out.membershipTypes = plain(LookupKind::membershipType);
        out.campuses = plain(LookupKind::campus);
        out.frequencies = plain(LookupKind::frequency);
        out.groupTypes = plain(LookupKind::groupType);
        out.groupRoles = plain(LookupKind::groupRole);
        out.serviceTypes = plain(LookupKind::serviceType);
        out.followUpTypes = plain(LookupKind::followUpType);
        out.pledgeStatuses = plain(LookupKind::pledgeStatus);
        // Document categories and sermon types without a code carry their name as the code, where
        // the plain lists carry an empty text.
        for (const Lookup& l : kind(LookupKind::documentCategory)) {
            out.documentCategories.append(DocumentCategoryItem{.id = l.id,
                                                               .code = l.code.value_or(l.name),
                                                               .name = l.name,
                                                               .forMembers = l.flagUnlessFalse("forMembers"),
                                                               .forChurch = l.flagUnlessFalse("forChurch")});
        }
        for (const Lookup& l : kind(LookupKind::sermonType)) {
            out.sermonTypes.append(
                SermonTypeItem{.id = l.id, .code = l.code.value_or(l.name), .name = l.name, .isDevotional = l.flag("isDevotional")});
        }
        out.sermonTopics = plain(LookupKind::sermonTopic);
        return out;
    });
}

// ---- numbers, time and text ----

QString LocalChurchRepository::nextNumber(const QString& table, const QString& column, const QString& prefix) const
{
    // For prefix "X" in the year 2030 the head is "X/2030/", seven characters. The pattern is
    // eight long, so substr starts at the eighth, the first digit of the counter. A highest number
    // of "X/2030/000041" gives 41, and the result is "X/2030/000042".
    const QString head = prefix + u'/' + QString::number(m_clock->today().year()) + u'/';
    const QString pattern = head + u'%';
    // substr is one-based: the pattern's length is the position right after the head.
    const QString sql = QStringLiteral("SELECT MAX(CAST(substr(%1, %2) AS INTEGER)) AS n FROM %3 WHERE %1 LIKE ?")
                            .arg(column)
                            .arg(pattern.size())
                            .arg(table);
    // The cast compares counters as numbers: as text, "999999" would beat "1000000". Nothing is
    // reserved, so a second call before the new row is stored yields the same number.
    const std::optional<Row> r = queryRow(sql, {pattern});
    const qint64 n = r && !r->value(QStringLiteral("n")).isNull() ? r->value(QStringLiteral("n")).toLongLong() : 0;
    // Padding does not cut: a counter beyond 999999 simply grows longer than six digits.
    return head + QString::number(n + 1).rightJustified(6, u'0');
}

QString LocalChurchRepository::now() const { return isoTimestamp(m_clock->now()); }

// Local midnight, the same form `date` gives stored days, so the two can be compared directly.
QDateTime LocalChurchRepository::today() const { return QDateTime(m_clock->today(), QTime(0, 0), Qt::LocalTime); }

std::optional<QDateTime> LocalChurchRepository::date(const QVariant& value)
{
    const std::optional<QDate> d = storedDay(value);
    if (!d)
        return std::nullopt;
    return QDateTime(*d, QTime(0, 0), Qt::LocalTime);
}

// Falls back to KES when the file has no base currency or holds NULL for it.
QString LocalChurchRepository::currency() const
{
    const std::optional<Row> r = queryRow(QStringLiteral("SELECT value FROM meta WHERE key = ?"), {QStringLiteral("base_currency")});
    if (!r || r->value(QStringLiteral("value")).isNull())
        return QStringLiteral("KES");
    return r->value(QStringLiteral("value")).toString();
}

// Text of nothing but white space becomes none, so callers need not tell blank from missing.
std::optional<QString> LocalChurchRepository::clean(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

std::optional<QString> LocalChurchRepository::normalizePhone(const std::optional<QString>& text)
{
    const std::optional<QString> cleaned = clean(text);
    if (!cleaned)
        return std::nullopt;
    QString digits;
    // Keeps the digits 0 to 9 and drops plus signs, spaces and hyphens: "0700 000 000" becomes
    // "0700000000".
    for (const QChar c : *cleaned) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    if (digits.isEmpty())
        return cleaned;
    // Must come before the single zero rule, which would turn "00254700000000" into
    // "2540254700000000" instead of "254700000000".
    if (digits.startsWith(QLatin1String("00")))
        return digits.mid(2);
    if (digits.startsWith(QLatin1String("254")))
        return digits;
    // The leading zero gives way to the country code: "0700000000" becomes "254700000000".
    if (digits.startsWith(u'0'))
        return QStringLiteral("254") + digits.mid(1);
    // Nine digits are taken as a number typed without its leading zero: "700000000" becomes
    // "254700000000". Other lengths are returned as bare digits.
    if (digits.size() == 9)
        return QStringLiteral("254") + digits;
    return digits;
}

QString LocalChurchRepository::fullName(const QVariantMap& row, const QString& prefix)
{
    QStringList parts;
    for (const char* column : {"first_name", "middle_name", "last_name"}) {
        // A NULL or missing column is not of string type and is skipped like an empty one, so the
        // joined name has no double spaces.
        const QVariant v = row.value(prefix + QLatin1String(column));
        if (v.typeId() == QMetaType::QString && !v.toString().isEmpty())
            parts << v.toString();
    }
    return parts.join(u' ');
}

// Lower case lets the same user name typed in different case reach the same key.
QString LocalChurchRepository::profileKey(const QString& userName) { return QStringLiteral("profile:") + userName.toLower(); }

// ---- rows, counts and deletions ----

LocalChurchRepository::Row LocalChurchRepository::row(const QString& table, qint64 id, const QString& notFoundMessage) const
{
    std::optional<Row> r = queryRow(QStringLiteral("SELECT * FROM %1 WHERE id = ? LIMIT 1").arg(table), {id});
    // The status 404 sets a missing row apart from a storage failure, which carries none.
    if (!r)
        throw ApiException(notFoundMessage, 404);
    return *std::move(r);
}

LocalChurchRepository::Row LocalChurchRepository::memberRow(qint64 id) const
{
    std::optional<Row> r = queryRow(QStringLiteral("SELECT * FROM members WHERE id = ? LIMIT 1"), {id});
    if (!r)
        throw ApiException(NotFoundText::member, 404);
    return *std::move(r);
}

qint64 LocalChurchRepository::count(const QString& sql, const QVariantList& args) const
{
    const Prepared prepared(*this, sql);
    SQLite::Statement& statement = *prepared;
    bind(statement, args);
    // An aggregate such as SUM over no rows yields one row holding NULL; that counts as 0, as does
    // no row at all.
    if (!statement.executeStep() || statement.getColumn(0).isNull())
        return 0;
    return statement.getColumn(0).getInt64();
}

void LocalChurchRepository::deleteRows(SQLite::Transaction& transaction, const QString& table, const QVariantList& args) const
{
    Q_UNUSED(transaction);  // proof that the caller holds one
    // Finds the table's key, under which its deletions are recorded; a table outside the list is
    // refused before anything is written.
    const auto entity = std::find_if(syncEntityTables.begin(), syncEntityTables.end(), [&](const SyncEntityTable& e) { return e.table == table; });
    if (entity == syncEntityTables.end())
        throw std::logic_error("deleteRows: not a synced table");
    const QString stamp = now();
    // Runs before the DELETE, while the row's sync id can still be read. `args` holds just the row
    // id, which fills the one placeholder both here and in the DELETE.
    for (const Row& r : query(QStringLiteral("SELECT sync_id, synced_at FROM %1 WHERE id = ?").arg(table), args)) {
        // A row that was never synced is unknown to the server, so there is no deletion to pass
        // on.
        if (r.value(QStringLiteral("synced_at")).isNull())
            continue;
        execute(QStringLiteral("INSERT OR REPLACE INTO deletions (entity, sync_id, deleted_at) VALUES (?, ?, ?)"),
                {entity->key, r.value(QStringLiteral("sync_id")), stamp});
    }
    // Shares the caller's transaction with the record above, so a rollback takes back both and
    // neither can stand without the other.
    execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table), args);
}
