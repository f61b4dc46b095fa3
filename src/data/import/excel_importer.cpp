// The checks of import rows against the church's code lists and stored records, and their
// saving on the three roads: the church file, the demo church, the church server's push.
#include "data/import/excel_import.h"

#include "core/network/api_exception.h"
#include "core/utils/money.h"
#include "data/local/local_database.h"
#include "data/models/json.h"
#include "data/repositories/church_repository.h"
#include "data/repositories/local/local_church_repository.h"

#include <QCoroTimer>
#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <QTimer>

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>

namespace import_checks {

// A code list with its items found by code and by name, upper-cased, once per importer
// rather than once per row; each key leads to the first item that has it.
template <typename T>
struct CodeList {
    QList<T> items;
    QHash<QString, qsizetype> byCode, byName;

    CodeList() = default;
    explicit CodeList(QList<T> list) : items(std::move(list))
    {
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QString code = items.at(i).code.toUpper(), name = items.at(i).name.toUpper();
            if (!byCode.contains(code))
                byCode.insert(code, i);
            if (!byName.contains(name))
                byName.insert(name, i);
        }
    }
};

// The lists the checks and the saving match typed texts against. Read only once built, so
// a job on the file's worker may read them too.
struct CodeLists {
    CodeList<LookupItem> genders, maritalStatuses, memberStatuses, membershipTypes, campuses, funds;
    CodeList<PaymentMethodItem> paymentMethods;
    CodeList<CurrencyItem> currencies;
};

}  // namespace import_checks

namespace {

using import_checks::CodeList;
using import_checks::CodeLists;

// Rows per chunk while checking and saving: away from the church file the event loop gets
// its turn between two; in it, a storage failure undoes the chunk it happened in.
constexpr qsizetype chunkSize = 200;
// Rows per request to the church server.
constexpr qsizetype serverBatch = 500;
// How often the window hears how far the file's worker has come with a batch.
constexpr std::chrono::milliseconds progressPoll(50);

const QString pushPath = QStringLiteral("/api/v1/sync/push");

QCoro::Task<void> yieldToEventLoop() { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); }

std::optional<QString> str(const Json& data, const char* key)
{
    const auto it = data.find(key);
    if (it == data.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// A receipt line's amount as the stores keep it: to the cent.
double lineAmount(const Json& line)
{
    return Money::round(line.at("amount").get<double>());
}

std::optional<QString> lineFund(const Json& line)
{
    const Json& fund = line.at("fund");
    return fund.is_string() ? std::optional<QString>(QString::fromStdString(fund.get<std::string>())) : std::nullopt;
}

bool jsonFlag(const Json& data, const char* key)
{
    const auto it = data.find(key);
    return it != data.end() && it->is_boolean() && it->get<bool>();
}

std::optional<QDate> day(const Json& data, const char* key)
{
    const std::optional<QString> text = str(data, key);
    if (!text)
        return std::nullopt;
    const QDate d = QDate::fromString(*text, Qt::ISODate);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

QDateTime localMidnight(const QDate& d) { return localDateTime(d, QTime(0, 0)); }

// The local midnights of one save, each day made once: the C library reads the zone's rules
// for every local time it makes, and a sheet's gifts fall on few days.
class Midnights {
public:
    QDateTime of(const QDate& d)
    {
        if (const auto it = m_days.constFind(d); it != m_days.constEnd())
            return *it;
        return *m_days.insert(d, localMidnight(d));
    }

private:
    QHash<QDate, QDateTime> m_days;
};

// The local day of a moment. A day is in the future when it comes after this one: its
// midnight is later than the moment. Compared as days, a check needs no time-zone lookup
// per row (the C library reads the zone's file again for each local time it makes).
QDate today(const QDateTime& now) { return now.toLocalTime().date(); }

// The item a typed text names: its code first, else its name, both without regard to case;
// the list's order breaks ties. A blank text names nothing.
template <typename T>
std::optional<T> find(const CodeList<T>& list, const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString key = text->trimmed().toUpper();
    if (key.isEmpty())
        return std::nullopt;
    if (const auto it = list.byCode.constFind(key); it != list.byCode.constEnd())
        return list.items.at(*it);
    if (const auto it = list.byName.constFind(key); it != list.byName.constEnd())
        return list.items.at(*it);
    return std::nullopt;
}

QString unknown(const char* list, const QString& text) { return QStringLiteral("Unknown %1 '%2'.").arg(QLatin1String(list), text); }

// A required code-list field: the item, or the message its row gets.
template <typename T>
std::optional<T> required(const CodeList<T>& items, const std::optional<QString>& text, const char* label, const char* list, QStringList& messages)
{
    if (!text) {
        messages << QStringLiteral("%1 is required.").arg(QLatin1String(label));
        return std::nullopt;
    }
    std::optional<T> item = find(items, text);
    if (!item)
        messages << unknown(list, *text);
    return item;
}

// An optional code-list field: present and unmatched is a message.
template <typename T>
std::optional<T> optional(const CodeList<T>& items, const std::optional<QString>& text, const char* list, QStringList& messages)
{
    if (!text)
        return std::nullopt;
    std::optional<T> item = find(items, text);
    if (!item)
        messages << unknown(list, *text);
    return item;
}

// What a check gives a row; each check starts the row afresh.
struct Verdict {
    ImportStatus status = ImportStatus::ok;
    std::optional<QString> message;
    std::optional<QString> number;
};

void apply(ImportRow& row, const Verdict& verdict)
{
    row.status = verdict.status;
    row.message = verdict.message;
    row.number = verdict.number;
}

Verdict duplicate(const QString& message, std::optional<QString> number = std::nullopt)
{
    return Verdict{ImportStatus::duplicate, message, std::move(number)};
}

// A row's verdict when it is no duplicate: its reading errors, then the checks' messages;
// "<X> is required." goes when a reading error already speaks of X.
Verdict settle(const QStringList& errors, const QStringList& messages)
{
    // Per thread: the checks run on the file's worker as well as here.
    static thread_local const QRegularExpression requiredForm(QStringLiteral("^(.*) is required\\.$"));
    QStringList all = errors;
    for (const QString& message : messages) {
        const QRegularExpressionMatch m = requiredForm.match(message);
        if (m.hasMatch()) {
            const QString prefix = m.captured(1) + u':';
            if (std::any_of(errors.begin(), errors.end(), [&](const QString& e) { return e.startsWith(prefix, Qt::CaseInsensitive); }))
                continue;
        }
        all << message;
    }
    all.removeDuplicates();
    if (all.isEmpty())
        return Verdict{};
    return Verdict{ImportStatus::error, all.join(u' '), std::nullopt};
}

void markError(ImportRow& row, const QString& message)
{
    row.status = ImportStatus::error;
    row.message = message;
}

// ---- the look-ups in the church file ----

// One job's statements, prepared on first use and kept for the job's rows.
class StoredLookups {
public:
    explicit StoredLookups(SQLite::Database& db) : m_db(db) {}

    std::optional<qint64> memberId(const QString& number)
    {
        SQLite::Statement& q = statement(m_memberId, "SELECT id FROM members WHERE UPPER(member_number) = ? LIMIT 1");
        q.bind(1, number.toUpper().toStdString());
        const bool hit = q.executeStep();
        const std::optional<qint64> id = hit ? std::optional<qint64>(q.getColumn(0).getInt64()) : std::nullopt;
        q.reset();
        return id;
    }

    std::optional<QString> memberByNumber(const QString& number)
    {
        SQLite::Statement& q = statement(m_byNumber, "SELECT member_number FROM members WHERE UPPER(member_number) = ? LIMIT 1");
        q.bind(1, number.toUpper().toStdString());
        return firstText(q, QString());
    }

    std::optional<QString> memberByName(const QString& first, const QString& last, const QString& birth)
    {
        SQLite::Statement& q = statement(
            m_byName, "SELECT member_number FROM members WHERE UPPER(first_name) = ? AND UPPER(last_name) = ? AND date_of_birth = ? LIMIT 1");
        q.bind(1, first.toUpper().toStdString());
        q.bind(2, last.toUpper().toStdString());
        q.bind(3, birth.toStdString());
        return firstText(q, QStringLiteral("an existing member"));
    }

    std::optional<QString> contributionByReference(qint64 methodId, const QString& reference)
    {
        SQLite::Statement& q = statement(m_byReference, "SELECT number FROM contributions WHERE payment_method_id = ? AND reference = ? LIMIT 1");
        q.bind(1, static_cast<int64_t>(methodId));
        q.bind(2, reference.toUpper().toStdString());
        return firstText(q, std::nullopt);
    }

    // The same day, method and total, and the same giver: the member, anonymity or the name.
    std::optional<QString> contributionByGift(const QString& date, qint64 methodId, double total, std::optional<qint64> memberId, bool anonymous,
                                              const std::optional<QString>& giver)
    {
        static const std::string head =
            "SELECT number FROM contributions WHERE date = ? AND payment_method_id = ? AND ABS(total - ?) < 0.005 AND ";
        SQLite::Statement* q = nullptr;
        if (memberId)
            q = &statement(m_byGiftOfMember, (head + "member_id = ? LIMIT 1").c_str());
        else if (anonymous)
            q = &statement(m_byGiftAnonymous, (head + "is_anonymous = 1 LIMIT 1").c_str());
        else
            q = &statement(m_byGiftOfName, (head + "member_id IS NULL AND UPPER(IFNULL(contributor_name, '')) = ? LIMIT 1").c_str());
        q->bind(1, date.toStdString());
        q->bind(2, static_cast<int64_t>(methodId));
        q->bind(3, total);
        if (memberId)
            q->bind(4, static_cast<int64_t>(*memberId));
        else if (!anonymous)
            q->bind(4, giver.value_or(QString()).toUpper().toStdString());
        return firstText(*q, std::nullopt);
    }

private:
    SQLite::Statement& statement(std::unique_ptr<SQLite::Statement>& slot, const char* sql)
    {
        if (!slot)
            slot = std::make_unique<SQLite::Statement>(m_db, sql);
        return *slot;
    }

    // The first column of the first row; `ifNull` when that column is NULL (none: no hit).
    static std::optional<QString> firstText(SQLite::Statement& q, const std::optional<QString>& ifNull)
    {
        std::optional<QString> out;
        if (q.executeStep())
            out = q.getColumn(0).isNull() ? ifNull : std::optional<QString>(QString::fromStdString(q.getColumn(0).getString()));
        q.reset();
        return out;
    }

    SQLite::Database& m_db;
    std::unique_ptr<SQLite::Statement> m_memberId, m_byNumber, m_byName, m_byReference, m_byGiftOfMember, m_byGiftAnonymous, m_byGiftOfName;
};

// Runs look-ups as one job on the church file, inside one read transaction so the file is
// locked once rather than per statement; a storage failure reads as the store's text.
template <typename R, typename F>
QCoro::Task<R> lookUp(std::shared_ptr<LocalDatabase> database, F work)
{
    // The job is a named local: a closure made inside the co_await can be destroyed twice.
    auto job = [work = std::move(work)](SQLite::Database& db) mutable {
        const LargerPageCache cache(db);
        SQLite::Transaction reading(db);
        StoredLookups lookups(db);
        R result = work(lookups);
        reading.commit();
        return result;
    };
    try {
        R result = co_await database->run(std::move(job));
        co_return result;
    } catch (const ApiException&) {
        throw;
    } catch (const std::exception&) {
        throw ApiException(LocalStoreText::notRead);
    }
}

// ---- the checks of one row ----

// Member rows in file order: each row's verdict from its data, its reading errors and the
// number it is already on record under. Keeps the in-file seen-sets of one validation.
class MemberCheck {
public:
    MemberCheck(std::shared_ptr<const CodeLists> lists, QDateTime now, bool churchFile)
        : m_lists(std::move(lists)), m_today(today(now)), m_churchFile(churchFile)
    {
    }

    Verdict next(const ImportRow& row, const std::optional<QString>& stored)
    {
        static thread_local const QRegularExpression emailForm(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[A-Za-z]{2,}$"));
        const Json& d = row.data;
        const CodeLists& lists = *m_lists;
        QStringList messages;
        const std::optional<QString> first = str(d, "firstName"), last = str(d, "lastName");
        if (!first)
            messages << QStringLiteral("First name is required.");
        if (!last)
            messages << QStringLiteral("Last name is required.");
        const std::optional<QDate> birth = day(d, "dateOfBirth");
        if (!birth)
            messages << QStringLiteral("Date of birth is required.");
        else if (*birth > m_today)
            messages << QStringLiteral("Date of birth cannot be in the future.");
        // The church file takes the importer's word for its rows, so its own rule is kept here.
        if (const std::optional<QDate> baptism = day(d, "baptismDate"); m_churchFile && baptism && *baptism > m_today)
            messages << QStringLiteral("Baptism date cannot be in the future.");
        required(lists.genders, str(d, "gender"), "Gender", "gender", messages);
        required(lists.maritalStatuses, str(d, "maritalStatus"), "Marital status", "marital status", messages);
        optional(lists.memberStatuses, str(d, "memberStatus"), "member status", messages);
        optional(lists.membershipTypes, str(d, "membershipType"), "membership type", messages);
        optional(lists.campuses, str(d, "campus"), "campus", messages);
        if (const std::optional<QString> email = str(d, "email"); email && !emailForm.match(*email).hasMatch())
            messages << QStringLiteral("'%1' is not a valid email address.").arg(*email);

        if (stored)
            return duplicate(QStringLiteral("Already on record as %1.").arg(*stored), *stored);
        const QString inFile = QStringLiteral("Appears more than once in this file.");
        if (const std::optional<QString> number = str(d, "memberNumber")) {
            if (m_numbers.contains(*number))
                return duplicate(inFile);
            m_numbers.insert(*number);
        }
        if (birth) {
            const QString key = (first.value_or(QString()) + u'|' + last.value_or(QString()) + u'|' + dateOnly(*birth)).toUpper();
            if (m_people.contains(key))
                return duplicate(inFile);
            m_people.insert(key);
        }
        return settle(row.errors, messages);
    }

private:
    std::shared_ptr<const CodeLists> m_lists;
    QDate m_today;
    bool m_churchFile = false;
    QSet<QString> m_numbers, m_people;
};

// The number a member row is on record under in the church file: by its member number,
// else by name and date of birth.
std::optional<QString> storedMember(StoredLookups& stored, const Json& d)
{
    std::optional<QString> hit;
    if (const std::optional<QString> number = str(d, "memberNumber"))
        hit = stored.memberByNumber(*number);
    const std::optional<QString> first = str(d, "firstName"), last = str(d, "lastName"), birth = str(d, "dateOfBirth");
    if (!hit && first && last && birth)
        hit = stored.memberByName(*first, *last, *birth);
    return hit;
}

// What the stored-record checks of one receipt need.
struct GiftFacts {
    std::optional<QString> number;
    bool lookForStored = false;  // the method matched and the row has a date
    qint64 methodId = 0;
    std::optional<QString> reference, date, giver;
    double total = 0.0;
    bool anonymous = false;
};

// Receipts in file order, as MemberCheck does members.
class ContributionCheck {
public:
    // `membersElsewhere`: the church server decides about member numbers itself.
    ContributionCheck(std::shared_ptr<const CodeLists> lists, QDateTime now, bool membersElsewhere)
        : m_lists(std::move(lists)), m_today(today(now)), m_membersElsewhere(membersElsewhere)
    {
    }

    GiftFacts facts(const ImportRow& row) const
    {
        const Json& d = row.data;
        GiftFacts f;
        f.number = str(d, "memberNumber");
        f.date = str(d, "date");
        f.reference = str(d, "reference");
        f.giver = str(d, "contributorName");
        f.anonymous = jsonFlag(d, "isAnonymous");
        const std::optional<PaymentMethodItem> method = find(m_lists->paymentMethods, str(d, "paymentMethod"));
        f.methodId = method ? method->id : 0;
        f.lookForStored = method && f.date;
        QList<double> amounts;
        for (const Json& line : d.at("lines"))
            amounts << lineAmount(line);
        f.total = Money::total(amounts);
        return f;
    }

    // `member`: the id of the row's member number; `stored`: the number it is on record under.
    Verdict next(const ImportRow& row, const GiftFacts& f, std::optional<qint64> member, const std::optional<QString>& stored)
    {
        const Json& d = row.data;
        const CodeLists& lists = *m_lists;
        QStringList messages;
        if (const std::optional<QDate> date = day(d, "date"); !date)
            messages << QStringLiteral("Date is required.");
        else if (*date > m_today)
            messages << QStringLiteral("Date of giving cannot be in the future.");
        if (!f.number && !f.anonymous && !f.giver)
            messages << QStringLiteral("Give a member number, the giver's name or mark the gift as anonymous.");
        if (f.number && !m_membersElsewhere && !member)
            messages << QStringLiteral("Member %1 was not found.").arg(f.number->toUpper());
        const std::optional<PaymentMethodItem> method =
            required(lists.paymentMethods, str(d, "paymentMethod"), "Payment method", "payment method", messages);
        if (method && method->requiresReference && !f.reference)
            messages << QStringLiteral("%1 requires a transaction reference.").arg(method->name);
        optional(lists.currencies, str(d, "currency"), "currency", messages);
        for (const Json& line : d.at("lines")) {
            required(lists.funds, lineFund(line), "Fund", "fund", messages);
            if (!(lineAmount(line) > 0))
                messages << QStringLiteral("Amounts must be greater than zero.");
        }

        if (stored)
            return duplicate(QStringLiteral("Already recorded as %1.").arg(*stored), *stored);
        if (f.reference) {
            const QString key = str(d, "paymentMethod").value_or(QString()) + u'|' + f.reference->toUpper();
            if (m_references.contains(key))
                return duplicate(QStringLiteral("The same transaction reference appears more than once in this file."));
            m_references.insert(key);
        }
        return settle(row.errors, messages);
    }

private:
    std::shared_ptr<const CodeLists> m_lists;
    QDate m_today;
    bool m_membersElsewhere = false;
    QSet<QString> m_references;
};

// The member of a receipt and the number it is on record under in the church file.
std::pair<std::optional<qint64>, std::optional<QString>> storedGift(StoredLookups& stored, const GiftFacts& f)
{
    const std::optional<qint64> member = f.number ? stored.memberId(*f.number) : std::nullopt;
    std::optional<QString> hit;
    if (f.lookForStored) {
        if (f.reference)
            hit = stored.contributionByReference(f.methodId, *f.reference);
        else
            hit = stored.contributionByGift(*f.date, f.methodId, f.total, member, f.anonymous, f.giver);
    }
    return {member, hit};
}

}  // namespace

ExcelImporter::ExcelImporter(std::shared_ptr<ChurchRepository> repository, std::shared_ptr<HttpClient> client, std::shared_ptr<Clock> clock)
    : m_repository(std::move(repository)), m_client(std::move(client)), m_clock(std::move(clock))
{
    m_local = dynamic_cast<LocalChurchRepository*>(m_repository.get());
}

ExcelImporter::~ExcelImporter() = default;

QCoro::Task<void> ExcelImporter::load()
{
    if (m_loaded)
        co_return;
    m_lookups = co_await m_repository->lookups();
    auto lists = std::make_shared<CodeLists>();
    lists->genders = CodeList<LookupItem>(m_lookups.genders);
    lists->maritalStatuses = CodeList<LookupItem>(m_lookups.maritalStatuses);
    lists->memberStatuses = CodeList<LookupItem>(m_lookups.memberStatuses);
    lists->membershipTypes = CodeList<LookupItem>(m_lookups.membershipTypes);
    lists->campuses = CodeList<LookupItem>(m_lookups.campuses);
    lists->funds = CodeList<LookupItem>(m_lookups.funds);
    lists->paymentMethods = CodeList<PaymentMethodItem>(m_lookups.paymentMethods);
    lists->currencies = CodeList<CurrencyItem>(m_lookups.currencies);
    m_lists = std::move(lists);
    m_loaded = true;
}

// ---- stored records away from the church file ----

QCoro::Task<QList<std::optional<qint64>>> ExcelImporter::memberIdsElsewhere(QList<std::optional<QString>> numbers)
{
    // The church server decides about member numbers itself; the demo church still names members.
    QList<std::optional<qint64>> out;
    for (const std::optional<QString>& number : numbers) {
        std::optional<qint64> member;
        if (number && !m_client)
            member = co_await memberId(*number);
        out.append(member);
    }
    co_return out;
}

QCoro::Task<std::optional<qint64>> ExcelImporter::memberId(QString number)
{
    if (m_local != nullptr) {
        auto work = [number](StoredLookups& stored) { return stored.memberId(number); };
        const std::optional<qint64> id = co_await lookUp<std::optional<qint64>>(m_local->database(), std::move(work));
        co_return id;
    }
    const Paged<MemberSummary> page = co_await m_repository->members(MemberFilter::all, number, PageSize::memberNumberLookup);
    const QString wanted = number.toUpper();
    for (const MemberSummary& m : page.items) {
        if (m.memberNumber.toUpper() == wanted)
            co_return m.id;
    }
    co_return std::nullopt;
}

// ---- validation ----

QCoro::Task<void> ExcelImporter::validate(ImportKind kind, ImportRows rows)
{
    co_await load();
    if (kind == ImportKind::members)
        co_await validateMembers(rows);
    else
        co_await validateContributions(rows);
}

QCoro::Task<void> ExcelImporter::validateMembers(ImportRows rows)
{
    MemberCheck check(m_lists, m_clock->now(), m_local != nullptr);
    if (m_local != nullptr) {
        // One job on the file's worker looks up and checks every row, so the window's thread
        // only takes the verdicts. The job reads a shared copy of the rows; nothing here
        // writes to them until the verdicts are back.
        auto work = [check = std::move(check), all = QList<ImportRow>(*rows)](StoredLookups& stored) mutable {
            QList<Verdict> out;
            out.reserve(all.size());
            // Read only: a row taken for writing would copy every row here.
            for (const ImportRow& row : std::as_const(all))
                out.append(check.next(row, storedMember(stored, row.data)));
            return out;
        };
        const QList<Verdict> verdicts = co_await lookUp<QList<Verdict>>(m_local->database(), std::move(work));
        for (qsizetype i = 0; i < verdicts.size(); ++i)
            apply((*rows)[i], verdicts.at(i));
        co_return;
    }
    // Other stores know no stored members: the checks run here, a chunk at a time.
    for (qsizetype from = 0; from < rows->size(); from += chunkSize) {
        const qsizetype to = std::min(rows->size(), from + chunkSize);
        for (qsizetype i = from; i < to; ++i)
            apply((*rows)[i], check.next(rows->at(i), std::nullopt));
        if (to < rows->size())
            co_await yieldToEventLoop();
    }
}

QCoro::Task<void> ExcelImporter::validateContributions(ImportRows rows)
{
    ContributionCheck check(m_lists, m_clock->now(), m_client != nullptr);
    if (m_local != nullptr) {
        // As for members: one job, the rows only read there.
        auto work = [check = std::move(check), all = QList<ImportRow>(*rows)](StoredLookups& stored) mutable {
            QList<Verdict> out;
            out.reserve(all.size());
            for (const ImportRow& row : std::as_const(all)) {
                const GiftFacts f = check.facts(row);
                const auto [member, hit] = storedGift(stored, f);
                out.append(check.next(row, f, member, hit));
            }
            return out;
        };
        const QList<Verdict> verdicts = co_await lookUp<QList<Verdict>>(m_local->database(), std::move(work));
        for (qsizetype i = 0; i < verdicts.size(); ++i)
            apply((*rows)[i], verdicts.at(i));
        co_return;
    }
    // Other stores know no stored gifts; the demo church still names members.
    for (qsizetype from = 0; from < rows->size(); from += chunkSize) {
        const qsizetype to = std::min(rows->size(), from + chunkSize);
        QList<GiftFacts> facts;
        QList<std::optional<QString>> numbers;
        for (qsizetype i = from; i < to; ++i) {
            facts.append(check.facts(rows->at(i)));
            numbers.append(facts.last().number);
        }
        const QList<std::optional<qint64>> members = co_await memberIdsElsewhere(numbers);
        for (qsizetype i = from; i < to; ++i)
            apply((*rows)[i], check.next(rows->at(i), facts.at(i - from), members.at(i - from), std::nullopt));
        if (to < rows->size())
            co_await yieldToEventLoop();
    }
}

// ---- saving ----

namespace {

// A row as the stores take it, or the row's error when a code list no longer holds what
// it held at the check.
template <typename T>
struct StoreInput {
    std::optional<T> input;
    QString error;
};

StoreInput<NewMember> memberInput(const CodeLists& lists, const ImportRow& row, Midnights& midnights)
{
    const Json& d = row.data;
    QStringList messages;
    const std::optional<LookupItem> gender = required(lists.genders, str(d, "gender"), "Gender", "gender", messages);
    const std::optional<LookupItem> marital = required(lists.maritalStatuses, str(d, "maritalStatus"), "Marital status", "marital status", messages);
    const std::optional<LookupItem> status = optional(lists.memberStatuses, str(d, "memberStatus"), "member status", messages);
    const std::optional<LookupItem> type = optional(lists.membershipTypes, str(d, "membershipType"), "membership type", messages);
    const std::optional<LookupItem> campus = optional(lists.campuses, str(d, "campus"), "campus", messages);
    if (!messages.isEmpty())
        return {std::nullopt, messages.join(u' ')};
    const auto dateOf = [&](const char* key) -> std::optional<QDateTime> {
        const std::optional<QDate> d0 = day(d, key);
        return d0 ? std::optional<QDateTime>(midnights.of(*d0)) : std::nullopt;
    };
    NewMember m;
    m.firstName = str(d, "firstName").value_or(QString());
    m.middleName = str(d, "middleName");
    m.lastName = str(d, "lastName").value_or(QString());
    m.genderId = gender->id;
    m.dateOfBirth = dateOf("dateOfBirth").value_or(QDateTime());
    m.maritalStatusId = marital->id;
    m.memberStatusId = status ? std::optional<qint64>(status->id) : std::nullopt;
    m.membershipTypeId = type ? std::optional<qint64>(type->id) : std::nullopt;
    m.campusId = campus ? std::optional<qint64>(campus->id) : std::nullopt;
    m.phone = str(d, "phone");
    m.alternatePhone = str(d, "alternatePhone");
    m.email = str(d, "email");
    m.idNumber = str(d, "idNumber");
    m.address = str(d, "address");
    m.residence = str(d, "residence");
    m.occupation = str(d, "occupation");
    m.joinDate = dateOf("joinDate");
    m.isBaptized = jsonFlag(d, "isBaptized");
    m.baptismDate = dateOf("baptismDate");
    return {std::move(m), QString()};
}

// A receipt as the stores take it, the member id found by the caller.
StoreInput<NewContribution> contributionInput(const CodeLists& lists, const ImportRow& row, std::optional<qint64> memberId,
                                              Midnights& midnights)
{
    const Json& d = row.data;
    QStringList messages;
    const std::optional<QString> number = str(d, "memberNumber");
    if (number && !memberId)
        messages << QStringLiteral("Member %1 was not found.").arg(number->toUpper());
    const std::optional<PaymentMethodItem> method =
        required(lists.paymentMethods, str(d, "paymentMethod"), "Payment method", "payment method", messages);
    const std::optional<CurrencyItem> currency = optional(lists.currencies, str(d, "currency"), "currency", messages);
    QList<NewContributionLine> lines;
    for (const Json& line : d.at("lines")) {
        const std::optional<LookupItem> fund = required(lists.funds, lineFund(line), "Fund", "fund", messages);
        lines.append(NewContributionLine{.fundId = fund ? fund->id : 0, .amount = lineAmount(line)});
    }
    if (!messages.isEmpty())
        return {std::nullopt, messages.join(u' ')};
    NewContribution c;
    c.memberId = memberId;
    c.contributorName = str(d, "contributorName");
    c.isAnonymous = jsonFlag(d, "isAnonymous");
    const std::optional<QDate> date = day(d, "date");
    c.date = date ? midnights.of(*date) : QDateTime();
    c.paymentMethodId = method->id;
    c.currencyId = currency ? std::optional<qint64>(currency->id) : std::nullopt;
    c.reference = str(d, "reference");
    c.lines = lines;
    c.post = str(d, "status") == QStringLiteral("posted");
    return {std::move(c), QString()};
}

void markCreated(ImportRow& row, const QString& number)
{
    row.status = ImportStatus::created;
    row.number = number;
    row.message.reset();
}

}  // namespace

QCoro::Task<void> ExcelImporter::importRows(ImportKind kind, ImportRows rows, Progress progress)
{
    co_await load();
    if (m_client)
        co_await importViaServer(kind, rows, progress);
    else if (m_local != nullptr)
        co_await saveLocally(kind, rows, progress);
    else
        co_await saveInDemo(kind, rows, progress);
}

QCoro::Task<void> ExcelImporter::saveLocally(ImportKind kind, ImportRows rows, Progress progress)
{
    QList<qsizetype> ready;
    for (qsizetype i = 0; i < rows->size(); ++i) {
        if (rows->at(i).status == ImportStatus::ok)
            ready.append(i);
    }
    const int total = int(ready.size());
    if (ready.isEmpty())
        co_return;

    // The members the receipts name, all in one job.
    QList<std::optional<qint64>> memberIds;
    if (kind == ImportKind::contributions) {
        QStringList numbers;
        for (const qsizetype i : ready)
            numbers << str(rows->at(i).data, "memberNumber").value_or(QString());
        auto work = [numbers](StoredLookups& stored) {
            QList<std::optional<qint64>> out;
            out.reserve(numbers.size());
            for (const QString& number : numbers)
                out.append(number.isEmpty() ? std::nullopt : stored.memberId(number));
            return out;
        };
        memberIds = co_await lookUp<QList<std::optional<qint64>>>(m_local->database(), std::move(work));
    }

    // The rows as the store takes them, a chunk at a time so the window keeps turning. A row
    // that no longer matches keeps its error aside until its chunk's turn comes.
    QList<qsizetype> saving;                       // the ready rows that go to the store, in order
    QList<std::pair<qsizetype, QString>> refused;  // (ready position, error) of the others
    QList<NewMember> members;
    QList<LocalChurchRepository::ContributionInput> gifts;
    LocalChurchRepository::BatchOptions options;
    Midnights midnights;
    options.chunksDone = std::make_shared<std::atomic<int>>(0);
    for (qsizetype from = 0; from < ready.size(); from += chunkSize) {
        const qsizetype to = std::min(ready.size(), from + chunkSize);
        for (qsizetype k = from; k < to; ++k) {
            const ImportRow& row = rows->at(ready.at(k));
            QString error;
            if (kind == ImportKind::members) {
                StoreInput<NewMember> m = memberInput(*m_lists, row, midnights);
                if (m.input)
                    members.append(*std::move(m.input));
                error = m.error;
            } else {
                StoreInput<NewContribution> c = contributionInput(*m_lists, row, memberIds.at(k), midnights);
                if (c.input)
                    gifts.append(LocalChurchRepository::ContributionInput::of(*c.input, QStringLiteral("IMPORT")));
                error = c.error;
            }
            if (error.isEmpty())
                saving.append(ready.at(k));
            else
                refused.append(std::pair<qsizetype, QString>(k, error));
        }
        options.chunkEnds.append(saving.size());
        if (to < ready.size())
            co_await yieldToEventLoop();
    }

    // One job saves them all; meanwhile the window hears of each chunk the worker finishes,
    // and after it of those it did not hear of yet, so every chunk is reported once, in order.
    const qsizetype chunks = options.chunkEnds.size();
    qsizetype reported = 0;
    const auto report = [&](qsizetype finished) {
        for (; reported < std::min(finished, chunks); ++reported) {
            if (progress)
                progress(int(std::min(ready.size(), (reported + 1) * chunkSize)), total);
        }
    };
    LocalChurchRepository::BatchResult result;
    {
        QTimer poll;
        poll.setInterval(progressPoll);
        QObject::connect(&poll, &QTimer::timeout, [&] { report(options.chunksDone->load()); });
        poll.start();
        if (kind == ImportKind::members) {
            QCoro::Task<LocalChurchRepository::BatchResult> batch = m_local->insertMembers(std::move(members), options);
            result = co_await std::move(batch);
        } else {
            QCoro::Task<LocalChurchRepository::BatchResult> batch = m_local->insertContributions(std::move(gifts), options);
            result = co_await std::move(batch);
        }
    }
    const qsizetype finished = options.chunksDone->load();

    // The kept rows take their verdicts; the rows set aside take their errors as far as the
    // batch went (a chunk it never reached leaves its rows ready).
    for (qsizetype k = 0; k < result.outcomes.size(); ++k) {
        ImportRow& row = (*rows)[saving.at(k)];
        const LocalChurchRepository::BatchOutcome& outcome = result.outcomes.at(k);
        if (outcome.number)
            markCreated(row, *outcome.number);
        else
            markError(row, outcome.refusal.value_or(LocalStoreText::notSaved));
    }
    const qsizetype reached = result.stopped ? std::min(chunks, finished + 1) : chunks;
    for (const auto& [k, error] : refused) {
        if (k / chunkSize < reached)
            markError((*rows)[ready.at(k)], error);
    }
    report(finished);
    if (result.stopped)
        std::rethrow_exception(result.stopped);
}

QCoro::Task<void> ExcelImporter::saveInDemo(ImportKind kind, ImportRows rows, Progress progress)
{
    QList<qsizetype> ready;
    for (qsizetype i = 0; i < rows->size(); ++i) {
        if (rows->at(i).status == ImportStatus::ok)
            ready.append(i);
    }
    const int total = int(ready.size());
    Midnights midnights;
    for (qsizetype k = 0; k < ready.size(); ++k) {
        const qsizetype i = ready.at(k);
        try {
            if (kind == ImportKind::members) {
                StoreInput<NewMember> m = memberInput(*m_lists, rows->at(i), midnights);
                if (m.input) {
                    const MemberDetail saved = co_await m_repository->createMember(*std::move(m.input));
                    markCreated((*rows)[i], saved.summary.memberNumber);
                } else {
                    markError((*rows)[i], m.error);
                }
            } else {
                const std::optional<QString> number = str(rows->at(i).data, "memberNumber");
                std::optional<qint64> member;
                if (number)
                    member = co_await memberId(*number);
                StoreInput<NewContribution> c = contributionInput(*m_lists, rows->at(i), member, midnights);
                if (c.input) {
                    const ContributionDetail saved = co_await m_repository->createContribution(*std::move(c.input));
                    markCreated((*rows)[i], saved.summary.number);
                } else {
                    markError((*rows)[i], c.error);
                }
            }
        } catch (const ApiException& e) {
            markError((*rows)[i], e.message());
        }
        if (progress)
            progress(int(k + 1), total);
    }
}

QCoro::Task<void> ExcelImporter::importViaServer(ImportKind kind, ImportRows rows, Progress progress)
{
    const char* key = kind == ImportKind::members ? "members" : "contributions";
    QList<qsizetype> ready;
    for (qsizetype i = 0; i < rows->size(); ++i) {
        if (rows->at(i).status == ImportStatus::ok)
            ready.append(i);
    }
    const int total = int(ready.size());
    for (qsizetype from = 0; from < ready.size(); from += serverBatch) {
        const qsizetype to = std::min(ready.size(), from + serverBatch);
        Json records = Json::array();
        QHash<QString, qsizetype> bySyncId;
        for (qsizetype k = from; k < to; ++k) {
            ImportRow& row = (*rows)[ready.at(k)];
            // A row keeps the sync id of its first send, so a resend is known to the server.
            if (!row.syncId)
                row.syncId = newSyncId();
            Json record = row.data;
            // The server gets the cents the check passed, so its total is the sum of these.
            if (const auto lines = record.find("lines"); kind == ImportKind::contributions && lines != record.end() && lines->is_array()) {
                for (Json& line : *lines)
                    line["amount"] = lineAmount(line);
            }
            record["syncId"] = row.syncId->toStdString();
            records.push_back(std::move(record));
            bySyncId.insert(*row.syncId, ready.at(k));
        }
        Json body = Json::object();
        body[key] = std::move(records);
        HttpOptions options;
        options.receiveTimeout = kLongReceiveTimeout;
        HttpResponse response;
        try {
            response = co_await m_client->post(pushPath, HttpBody(std::move(body)), options);
        } catch (const HttpFailure& failure) {
            throw ApiException::fromDio(failure);
        }

        const Json& answer = response.body;
        const auto data = answer.is_object() ? answer.find("data") : answer.end();
        if (data != answer.end() && data->is_object()) {
            const auto list = data->find(key);
            if (list != data->end() && list->is_array()) {
                for (const Json& item : *list) {
                    if (!item.is_object())
                        continue;
                    const std::optional<QString> syncId = str(item, "syncId");
                    const auto it = syncId ? bySyncId.constFind(*syncId) : bySyncId.constEnd();
                    if (it == bySyncId.constEnd())
                        continue;
                    ImportRow& row = (*rows)[*it];
                    const QString status = str(item, "status").value_or(QString());
                    row.number = str(item, "number");
                    row.message = str(item, "message");
                    if (status == QStringLiteral("created"))
                        row.status = ImportStatus::created;
                    else if (status == QStringLiteral("exists") || status == QStringLiteral("updated"))
                        row.status = ImportStatus::duplicate;
                    else
                        row.status = ImportStatus::error;
                }
            }
        }
        if (progress)
            progress(int(to), total);
    }
}
