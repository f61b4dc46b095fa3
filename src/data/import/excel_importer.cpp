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

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>

namespace {

// Rows per database job while checking and per transaction while saving; between two the
// event loop gets its turn.
constexpr qsizetype chunkSize = 200;
// Rows per request to the church server.
constexpr qsizetype serverBatch = 500;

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

bool flag(const Json& data, const char* key)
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

QDateTime midnight(const QDate& d) { return localDateTime(d, QTime(0, 0)); }

// The item a typed text names: its code first, else its name, both without regard to case;
// the list's order breaks ties. A blank text names nothing.
template <typename T>
std::optional<T> find(const QList<T>& items, const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const QString key = text->trimmed().toUpper();
    for (const T& item : items) {
        if (item.code.toUpper() == key)
            return item;
    }
    for (const T& item : items) {
        if (item.name.toUpper() == key)
            return item;
    }
    return std::nullopt;
}

QString unknown(const char* list, const QString& text) { return QStringLiteral("Unknown %1 '%2'.").arg(QLatin1String(list), text); }

// A required code-list field: the item, or the message its row gets.
template <typename T>
std::optional<T> required(const QList<T>& items, const std::optional<QString>& text, const char* label, const char* list, QStringList& messages)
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
std::optional<T> optional(const QList<T>& items, const std::optional<QString>& text, const char* list, QStringList& messages)
{
    if (!text)
        return std::nullopt;
    std::optional<T> item = find(items, text);
    if (!item)
        messages << unknown(list, *text);
    return item;
}

// A row's verdict when it is no duplicate: its reading errors, then the checks' messages;
// "<X> is required." goes when a reading error already speaks of X.
void settle(ImportRow& row, const QStringList& messages)
{
    static const QRegularExpression requiredForm(QStringLiteral("^(.*) is required\\.$"));
    QStringList all = row.errors;
    for (const QString& message : messages) {
        const QRegularExpressionMatch m = requiredForm.match(message);
        if (m.hasMatch()) {
            const QString prefix = m.captured(1) + u':';
            if (std::any_of(row.errors.begin(), row.errors.end(), [&](const QString& e) { return e.startsWith(prefix, Qt::CaseInsensitive); }))
                continue;
        }
        all << message;
    }
    all.removeDuplicates();
    if (all.isEmpty())
        return;
    row.status = ImportStatus::error;
    row.message = all.join(u' ');
}

void startAfresh(ImportRow& row)
{
    row.status = ImportStatus::ok;
    row.message.reset();
    row.number.reset();
}

void markDuplicate(ImportRow& row, const QString& message, std::optional<QString> number = std::nullopt)
{
    row.status = ImportStatus::duplicate;
    row.message = message;
    row.number = std::move(number);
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

// Runs look-ups as one job on the church file; a storage failure reads as the store's text.
template <typename R, typename F>
QCoro::Task<R> lookUp(std::shared_ptr<LocalDatabase> database, F work)
{
    // The job is a named local: a closure made inside the co_await can be destroyed twice.
    auto job = [work = std::move(work)](SQLite::Database& db) {
        StoredLookups lookups(db);
        return work(lookups);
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

}  // namespace

// What the stored-record checks of one row need.
struct ExcelImporter::MemberFacts {
    std::optional<QString> number, first, last, birth;
};

struct ExcelImporter::ContributionFacts {
    std::optional<QString> number;
    bool lookForStored = false;  // the method matched and the row has a date
    qint64 methodId = 0;
    std::optional<QString> reference, date, giver;
    double total = 0.0;
    bool anonymous = false;
};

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
    m_loaded = true;
}

// ---- stored records ----

QCoro::Task<QList<std::optional<QString>>> ExcelImporter::existingMembers(QList<MemberFacts> facts)
{
    if (m_local == nullptr)
        co_return QList<std::optional<QString>>(facts.size());
    auto work = [facts](StoredLookups& stored) {
        QList<std::optional<QString>> out;
        for (const MemberFacts& f : facts) {
            std::optional<QString> hit;
            if (f.number)
                hit = stored.memberByNumber(*f.number);
            if (!hit && f.first && f.last && f.birth)
                hit = stored.memberByName(*f.first, *f.last, *f.birth);
            out.append(hit);
        }
        return out;
    };
    QList<std::optional<QString>> found = co_await lookUp<QList<std::optional<QString>>>(m_local->database(), std::move(work));
    co_return found;
}

QCoro::Task<QList<std::pair<std::optional<qint64>, std::optional<QString>>>> ExcelImporter::existingContributions(QList<ContributionFacts> facts)
{
    using Answer = QList<std::pair<std::optional<qint64>, std::optional<QString>>>;
    if (m_local == nullptr) {
        // Other stores know no stored duplicates; the demo church still names members.
        Answer out;
        for (const ContributionFacts& f : facts) {
            std::optional<qint64> member;
            if (f.number && !m_client)
                member = co_await memberId(*f.number);
            out.append({member, std::nullopt});
        }
        co_return out;
    }
    auto work = [facts](StoredLookups& stored) {
        Answer out;
        for (const ContributionFacts& f : facts) {
            const std::optional<qint64> member = f.number ? stored.memberId(*f.number) : std::nullopt;
            std::optional<QString> hit;
            if (f.lookForStored) {
                if (f.reference)
                    hit = stored.contributionByReference(f.methodId, *f.reference);
                else
                    hit = stored.contributionByGift(*f.date, f.methodId, f.total, member, f.anonymous, f.giver);
            }
            out.append({member, hit});
        }
        return out;
    };
    Answer found = co_await lookUp<Answer>(m_local->database(), std::move(work));
    co_return found;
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
    static const QRegularExpression emailForm(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[A-Za-z]{2,}$"));
    QSet<QString> numbers, people;
    for (qsizetype from = 0; from < rows->size(); from += chunkSize) {
        const qsizetype to = std::min(rows->size(), from + chunkSize);
        QList<MemberFacts> facts;
        for (qsizetype i = from; i < to; ++i) {
            const Json& d = rows->at(i).data;
            facts.append(MemberFacts{str(d, "memberNumber"), str(d, "firstName"), str(d, "lastName"), str(d, "dateOfBirth")});
        }
        const QList<std::optional<QString>> stored = co_await existingMembers(facts);

        const QDateTime now = m_clock->now();
        for (qsizetype i = from; i < to; ++i) {
            ImportRow& row = (*rows)[i];
            startAfresh(row);
            const Json& d = row.data;
            QStringList messages;
            const std::optional<QString> first = str(d, "firstName"), last = str(d, "lastName");
            if (!first)
                messages << QStringLiteral("First name is required.");
            if (!last)
                messages << QStringLiteral("Last name is required.");
            const std::optional<QDate> birth = day(d, "dateOfBirth");
            if (!birth)
                messages << QStringLiteral("Date of birth is required.");
            else if (midnight(*birth) > now)
                messages << QStringLiteral("Date of birth cannot be in the future.");
            // The church file takes the importer's word for its rows, so its own rule is kept here.
            if (const std::optional<QDate> baptism = day(d, "baptismDate"); m_local != nullptr && baptism && midnight(*baptism) > now)
                messages << QStringLiteral("Baptism date cannot be in the future.");
            required(m_lookups.genders, str(d, "gender"), "Gender", "gender", messages);
            required(m_lookups.maritalStatuses, str(d, "maritalStatus"), "Marital status", "marital status", messages);
            optional(m_lookups.memberStatuses, str(d, "memberStatus"), "member status", messages);
            optional(m_lookups.membershipTypes, str(d, "membershipType"), "membership type", messages);
            optional(m_lookups.campuses, str(d, "campus"), "campus", messages);
            if (const std::optional<QString> email = str(d, "email"); email && !emailForm.match(*email).hasMatch())
                messages << QStringLiteral("'%1' is not a valid email address.").arg(*email);

            if (const std::optional<QString>& number = stored.at(i - from)) {
                markDuplicate(row, QStringLiteral("Already on record as %1.").arg(*number), *number);
                continue;
            }
            const QString inFile = QStringLiteral("Appears more than once in this file.");
            if (const std::optional<QString> number = str(d, "memberNumber")) {
                if (numbers.contains(*number)) {
                    markDuplicate(row, inFile);
                    continue;
                }
                numbers.insert(*number);
            }
            if (birth) {
                const QString key = (first.value_or(QString()) + u'|' + last.value_or(QString()) + u'|' + dateOnly(*birth)).toUpper();
                if (people.contains(key)) {
                    markDuplicate(row, inFile);
                    continue;
                }
                people.insert(key);
            }
            settle(row, messages);
        }
        if (to < rows->size())
            co_await yieldToEventLoop();
    }
}

QCoro::Task<void> ExcelImporter::validateContributions(ImportRows rows)
{
    QSet<QString> references;
    for (qsizetype from = 0; from < rows->size(); from += chunkSize) {
        const qsizetype to = std::min(rows->size(), from + chunkSize);
        QList<ContributionFacts> facts;
        for (qsizetype i = from; i < to; ++i) {
            const Json& d = rows->at(i).data;
            ContributionFacts f;
            f.number = str(d, "memberNumber");
            f.date = str(d, "date");
            f.reference = str(d, "reference");
            f.giver = str(d, "contributorName");
            f.anonymous = flag(d, "isAnonymous");
            const std::optional<PaymentMethodItem> method = find(m_lookups.paymentMethods, str(d, "paymentMethod"));
            f.methodId = method ? method->id : 0;
            f.lookForStored = method && f.date;
            QList<double> amounts;
            for (const Json& line : d.at("lines"))
                amounts << lineAmount(line);
            f.total = Money::total(amounts);
            facts.append(f);
        }
        const auto stored = co_await existingContributions(facts);

        const QDateTime now = m_clock->now();
        for (qsizetype i = from; i < to; ++i) {
            ImportRow& row = (*rows)[i];
            startAfresh(row);
            const Json& d = row.data;
            const ContributionFacts& f = facts.at(i - from);
            QStringList messages;
            if (const std::optional<QDate> date = day(d, "date"); !date)
                messages << QStringLiteral("Date is required.");
            else if (midnight(*date) > now)
                messages << QStringLiteral("Date of giving cannot be in the future.");
            if (!f.number && !f.anonymous && !f.giver)
                messages << QStringLiteral("Give a member number, the giver's name or mark the gift as anonymous.");
            // The church server decides about member numbers itself.
            if (f.number && !m_client && !stored.at(i - from).first)
                messages << QStringLiteral("Member %1 was not found.").arg(f.number->toUpper());
            const std::optional<PaymentMethodItem> method =
                required(m_lookups.paymentMethods, str(d, "paymentMethod"), "Payment method", "payment method", messages);
            if (method && method->requiresReference && !f.reference)
                messages << QStringLiteral("%1 requires a transaction reference.").arg(method->name);
            optional(m_lookups.currencies, str(d, "currency"), "currency", messages);
            for (const Json& line : d.at("lines")) {
                const std::optional<QString> fund = line.at("fund").is_string() ? std::optional<QString>(QString::fromStdString(line.at("fund").get<std::string>()))
                                                                                 : std::nullopt;
                required(m_lookups.funds, fund, "Fund", "fund", messages);
                if (!(lineAmount(line) > 0))
                    messages << QStringLiteral("Amounts must be greater than zero.");
            }

            if (const std::optional<QString>& number = stored.at(i - from).second) {
                markDuplicate(row, QStringLiteral("Already recorded as %1.").arg(*number), *number);
                continue;
            }
            if (f.reference) {
                const QString key = str(d, "paymentMethod").value_or(QString()) + u'|' + f.reference->toUpper();
                if (references.contains(key)) {
                    markDuplicate(row, QStringLiteral("The same transaction reference appears more than once in this file."));
                    continue;
                }
                references.insert(key);
            }
            settle(row, messages);
        }
        if (to < rows->size())
            co_await yieldToEventLoop();
    }
}

// ---- saving ----

namespace {

// A member row as the stores take it; none, and the row's error, when a code list no
// longer holds what it held at the check.
std::optional<NewMember> memberInput(const Lookups& lookups, ImportRow& row)
{
    const Json& d = row.data;
    QStringList messages;
    const std::optional<LookupItem> gender = required(lookups.genders, str(d, "gender"), "Gender", "gender", messages);
    const std::optional<LookupItem> marital = required(lookups.maritalStatuses, str(d, "maritalStatus"), "Marital status", "marital status", messages);
    const std::optional<LookupItem> status = optional(lookups.memberStatuses, str(d, "memberStatus"), "member status", messages);
    const std::optional<LookupItem> type = optional(lookups.membershipTypes, str(d, "membershipType"), "membership type", messages);
    const std::optional<LookupItem> campus = optional(lookups.campuses, str(d, "campus"), "campus", messages);
    if (!messages.isEmpty()) {
        markError(row, messages.join(u' '));
        return std::nullopt;
    }
    const auto dateOf = [&](const char* key) -> std::optional<QDateTime> {
        const std::optional<QDate> d0 = day(d, key);
        return d0 ? std::optional<QDateTime>(midnight(*d0)) : std::nullopt;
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
    m.isBaptized = flag(d, "isBaptized");
    m.baptismDate = dateOf("baptismDate");
    return m;
}

// A receipt as the stores take it (the member id found by the caller); none, and the row's
// error, when something matched at the check no longer does.
std::optional<NewContribution> contributionInput(const Lookups& lookups, ImportRow& row, std::optional<qint64> memberId)
{
    const Json& d = row.data;
    QStringList messages;
    const std::optional<QString> number = str(d, "memberNumber");
    if (number && !memberId)
        messages << QStringLiteral("Member %1 was not found.").arg(number->toUpper());
    const std::optional<PaymentMethodItem> method =
        required(lookups.paymentMethods, str(d, "paymentMethod"), "Payment method", "payment method", messages);
    const std::optional<CurrencyItem> currency = optional(lookups.currencies, str(d, "currency"), "currency", messages);
    QList<NewContributionLine> lines;
    for (const Json& line : d.at("lines")) {
        const std::optional<QString> fundText =
            line.at("fund").is_string() ? std::optional<QString>(QString::fromStdString(line.at("fund").get<std::string>())) : std::nullopt;
        const std::optional<LookupItem> fund = required(lookups.funds, fundText, "Fund", "fund", messages);
        lines.append(NewContributionLine{.fundId = fund ? fund->id : 0, .amount = lineAmount(line)});
    }
    if (!messages.isEmpty()) {
        markError(row, messages.join(u' '));
        return std::nullopt;
    }
    NewContribution c;
    c.memberId = memberId;
    c.contributorName = str(d, "contributorName");
    c.isAnonymous = flag(d, "isAnonymous");
    const std::optional<QDate> date = day(d, "date");
    c.date = date ? midnight(*date) : QDateTime();
    c.paymentMethodId = method->id;
    c.currencyId = currency ? std::optional<qint64>(currency->id) : std::nullopt;
    c.reference = str(d, "reference");
    c.lines = lines;
    c.post = str(d, "status") == QStringLiteral("posted");
    return c;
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
    for (qsizetype from = 0; from < ready.size(); from += chunkSize) {
        const qsizetype to = std::min(ready.size(), from + chunkSize);
        QList<qsizetype> saving;  // the rows of the chunk that go to the store, in order
        QList<LocalChurchRepository::BatchOutcome> outcomes;
        if (kind == ImportKind::members) {
            QList<NewMember> inputs;
            for (qsizetype k = from; k < to; ++k) {
                if (std::optional<NewMember> m = memberInput(m_lookups, (*rows)[ready.at(k)])) {
                    inputs.append(*std::move(m));
                    saving.append(ready.at(k));
                }
            }
            outcomes = co_await m_local->insertMembers(inputs);
        } else {
            QStringList numbers;
            for (qsizetype k = from; k < to; ++k)
                numbers << str(rows->at(ready.at(k)).data, "memberNumber").value_or(QString());
            auto work = [numbers](StoredLookups& stored) {
                QList<std::optional<qint64>> out;
                for (const QString& number : numbers)
                    out.append(number.isEmpty() ? std::nullopt : stored.memberId(number));
                return out;
            };
            const QList<std::optional<qint64>> memberIds = co_await lookUp<QList<std::optional<qint64>>>(m_local->database(), std::move(work));
            QList<LocalChurchRepository::ContributionInput> inputs;
            for (qsizetype k = from; k < to; ++k) {
                if (std::optional<NewContribution> c = contributionInput(m_lookups, (*rows)[ready.at(k)], memberIds.at(k - from))) {
                    inputs.append(LocalChurchRepository::ContributionInput::of(*c, QStringLiteral("IMPORT")));
                    saving.append(ready.at(k));
                }
            }
            outcomes = co_await m_local->insertContributions(inputs);
        }
        // The chunk is committed: its rows take their verdicts now.
        for (qsizetype k = 0; k < saving.size(); ++k) {
            ImportRow& row = (*rows)[saving.at(k)];
            const LocalChurchRepository::BatchOutcome& outcome = outcomes.at(k);
            if (outcome.number)
                markCreated(row, *outcome.number);
            else
                markError(row, outcome.refusal.value_or(LocalStoreText::notSaved));
        }
        if (progress)
            progress(int(to), total);
        if (to < ready.size())
            co_await yieldToEventLoop();
    }
}

QCoro::Task<void> ExcelImporter::saveInDemo(ImportKind kind, ImportRows rows, Progress progress)
{
    QList<qsizetype> ready;
    for (qsizetype i = 0; i < rows->size(); ++i) {
        if (rows->at(i).status == ImportStatus::ok)
            ready.append(i);
    }
    const int total = int(ready.size());
    for (qsizetype k = 0; k < ready.size(); ++k) {
        const qsizetype i = ready.at(k);
        try {
            if (kind == ImportKind::members) {
                if (std::optional<NewMember> m = memberInput(m_lookups, (*rows)[i])) {
                    const MemberDetail saved = co_await m_repository->createMember(*std::move(m));
                    markCreated((*rows)[i], saved.summary.memberNumber);
                }
            } else {
                const std::optional<QString> number = str(rows->at(i).data, "memberNumber");
                std::optional<qint64> member;
                if (number)
                    member = co_await memberId(*number);
                if (std::optional<NewContribution> c = contributionInput(m_lookups, (*rows)[i], member)) {
                    const ContributionDetail saved = co_await m_repository->createContribution(*std::move(c));
                    markCreated((*rows)[i], saved.summary.number);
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
