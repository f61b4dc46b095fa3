// Reading a sheet into import rows: header keys, plain values, fields by their aliases,
// dates, amounts and receipts. Everything here is synchronous and knows nothing of the
// church's code lists; the checks against them are the importer's (excel_importer.cpp).
#include "data/import/excel_import.h"

#include "core/network/api_exception.h"
#include "core/utils/number_text.h"
#include "data/models/json.h"
#include "data/import/xlsx_reader.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

const QString& unreadableWorkbook = ImportText::unreadableWorkbook;

// ---- plain values ----

ImportValue trimmedText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::monostate{};
    return t;
}

// What the reader's cell gives the import: a date-time's date, a formula's text, an
// error's text.
ImportValue plain(const XlsxValue& cell)
{
    struct Visitor {
        ImportValue operator()(std::monostate) const { return std::monostate{}; }
        ImportValue operator()(const QString& s) const { return trimmedText(s); }
        ImportValue operator()(qint64 v) const { return v; }
        ImportValue operator()(double v) const { return v; }
        ImportValue operator()(bool v) const { return v; }
        ImportValue operator()(const QDate& d) const { return d; }
        ImportValue operator()(const XlsxDateTime& d) const { return d.date; }
        ImportValue operator()(const XlsxFormula& f) const { return trimmedText(f.text); }
        ImportValue operator()(const XlsxError& e) const { return trimmedText(e.text); }
    };
    return std::visit(Visitor{}, cell);
}

// A value's text form: digits for numbers (a real in its shortest decimal form), "true"
// or "false", a date as yyyy-MM-dd; none gives the empty text.
QString textForm(const ImportValue& value)
{
    struct Visitor {
        QString operator()(std::monostate) const { return QString(); }
        QString operator()(const QString& s) const { return s; }
        QString operator()(qint64 v) const { return QString::number(v); }
        QString operator()(double v) const { return shortestFixed(v); }
        QString operator()(bool v) const { return v ? QStringLiteral("true") : QStringLiteral("false"); }
        QString operator()(const QDate& d) const { return dateOnly(d); }
    };
    return std::visit(Visitor{}, value);
}

bool isNone(const ImportValue& v) { return std::holds_alternative<std::monostate>(v); }

// ---- dates as text ----

// The ASCII digits of `t` from `at`, at most `most` of them, as a number; `count` is how many.
int importDigits(QStringView t, qsizetype at, int most, int* count)
{
    int value = 0, n = 0;
    while (n < most && at + n < t.size() && t[at + n] >= u'0' && t[at + n] <= u'9') {
        value = value * 10 + (t[at + n].unicode() - u'0');
        ++n;
    }
    *count = n;
    return value;
}

// "2026-03-01" or "2026/3/1", anything after it let be: four digits, a dash or slash, one or
// two digits, a dash or slash, one or two digits.
bool yearFirstDate(QStringView t, int* year, int* month, int* day)
{
    int n = 0;
    const int y = importDigits(t, 0, 4, &n);
    qsizetype at = n;
    if (n != 4 || at >= t.size() || (t[at] != u'-' && t[at] != u'/'))
        return false;
    const int m = importDigits(t, ++at, 2, &n);
    at += n;
    if (n == 0 || at >= t.size() || (t[at] != u'-' && t[at] != u'/'))
        return false;
    const int d = importDigits(t, ++at, 2, &n);
    if (n == 0)
        return false;
    *year = y, *month = m, *day = d;
    return true;
}

// "01/03/2026", "1.3.26" or "1-3-2026" and nothing more: one or two digits, a dash, slash or
// dot, one or two digits, a dash, slash or dot, two to four digits.
bool dayFirstDate(QStringView t, int* year, int* month, int* day)
{
    const auto separator = [&](qsizetype at) { return at < t.size() && (t[at] == u'-' || t[at] == u'/' || t[at] == u'.'); };
    int n = 0;
    const int d = importDigits(t, 0, 2, &n);
    qsizetype at = n;
    if (n == 0 || !separator(at))
        return false;
    const int m = importDigits(t, ++at, 2, &n);
    at += n;
    if (n == 0 || !separator(at))
        return false;
    const int y = importDigits(t, ++at, 4, &n);
    if (n < 2 || at + n != t.size())
        return false;
    *year = y, *month = m, *day = d;
    return true;
}

// ---- fields ----

enum class ImportField {
    memberNo, firstName, middleName, lastName, gender, dateOfBirth, maritalStatus, phone, alternatePhone, email, idNumber,
    address, residence, occupation, memberStatus, membershipType, campus, joinDate, baptised, baptismDate,
    date, giverName, anonymous, paymentMethod, reference, currency, fund, amount, giftStatus, receiptGroup,
};

// The header keys each field accepts, the first with a value winning.
const QStringList& importFieldKeys(ImportField field)
{
    // In the order of the fields.
    static const QList<QStringList> keys = {
        {"memberno", "membernumber", "memberid", "mbrno"},
        {"firstname", "first"},
        {"middlename", "othername", "othernames"},
        {"lastname", "surname", "last"},
        {"gender", "sex"},
        {"dateofbirth", "dob", "birthdate"},
        {"maritalstatus", "marital"},
        {"phone", "telephone", "phonenumber", "mobile"},
        {"alternatephone", "otherphone", "phone2"},
        {"email", "emailaddress"},
        {"idnumber", "idno", "nationalid"},
        {"address", "postaladdress"},
        {"residence", "estate", "area"},
        {"occupation", "profession"},
        {"memberstatus", "membershipstatus", "status"},
        {"membershiptype", "membertype", "type"},
        {"campus", "branch"},
        {"joindate", "datejoined", "joined"},
        {"baptised", "baptized", "isbaptised", "isbaptized"},
        {"baptismdate", "dateofbaptism"},
        {"date", "dateofgiving", "giftdate"},
        {"givername", "contributorname", "giver", "name"},
        {"anonymous", "isanonymous"},
        {"paymentmethod", "method", "paidby"},
        {"reference", "transactionreference", "ref", "mpesacode", "transactioncode"},
        {"currency"},
        {"fund"},
        {"amount"},
        {"status"},
        {"receiptgroup", "group", "receipt"},
    };
    return keys.at(qsizetype(field));
}

constexpr int importFieldCount = int(ImportField::receiptGroup) + 1;

// The positions of each field's header keys among a sheet's keys, found again only when a
// row does not share the keys of the row before (a sheet's rows all share theirs).
class FieldPositions {
public:
    void follow(const SheetValues& values)
    {
        if (m_known && values.sharesKeysWith(m_keysOf))
            return;
        m_keysOf = values;
        m_known = true;
        for (int f = 0; f < importFieldCount; ++f) {
            m_positions[f].clear();
            for (const QString& key : importFieldKeys(ImportField(f)))
                m_positions[f].push_back(values.position(key));
        }
    }
    const std::vector<int>& of(ImportField field) const { return m_positions[int(field)]; }

private:
    SheetValues m_keysOf;  // holds the keys, so no later row's keys can take their place unseen
    bool m_known = false;
    std::vector<int> m_positions[importFieldCount];
};

// A sheet row with the positions of its fields' keys.
struct FieldedRow {
    int row = 0;
    const SheetValues& values;
    const FieldPositions& positions;
};

// The first value of the field among its header keys that is there and not blank text.
ImportValue raw(const FieldedRow& row, ImportField field)
{
    for (const int position : row.positions.of(field)) {
        const ImportValue* it = position < 0 ? nullptr : row.values.at(position);
        if (it == nullptr || isNone(*it))
            continue;
        if (const QString* s = std::get_if<QString>(it); s != nullptr && s->trimmed().isEmpty())
            continue;
        return *it;
    }
    return std::monostate{};
}

// The field as text: a whole real without decimals (its digits come from the real, so one
// beyond the 64-bit range is never cut), Yes or No, a date as yyyy-MM-dd.
std::optional<QString> fieldText(const FieldedRow& row, ImportField field)
{
    const ImportValue v = raw(row, field);
    if (isNone(v))
        return std::nullopt;
    if (const bool* b = std::get_if<bool>(&v))
        return *b ? QStringLiteral("Yes") : QStringLiteral("No");
    return textForm(v).trimmed();
}

bool yes(const FieldedRow& row, ImportField field)
{
    const ImportValue v = raw(row, field);
    if (const bool* b = std::get_if<bool>(&v))
        return *b;
    if (const qint64* i = std::get_if<qint64>(&v))
        return *i != 0;
    if (const double* d = std::get_if<double>(&v))
        return *d != 0;
    static const QSet<QString> truths = {QStringLiteral("yes"), QStringLiteral("y"), QStringLiteral("true"), QStringLiteral("1"),
                                         QStringLiteral("x")};
    return truths.contains(textForm(v).trimmed().toLower());
}

// "07-Mar-1990" of a yyyy-MM-dd text; none stays none.
std::optional<QString> dmy(const std::optional<QString>& day)
{
    if (!day)
        return std::nullopt;
    const QDate d = QDate::fromString(*day, Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QStringLiteral("%1-%2-%3").arg(d.day(), 2, 10, QChar(u'0')).arg(QLatin1String(months[d.month() - 1])).arg(d.year(), 4, 10, QChar(u'0'));
}

struct RequiredColumn {
    const char* label;
    ImportField field;
};

void requireColumns(ImportKind kind, const QList<SheetRow>& rows)
{
    static const RequiredColumn members[] = {{"First Name", ImportField::firstName}, {"Last Name", ImportField::lastName}};
    static const RequiredColumn contributions[] = {{"Date", ImportField::date},
                                                   {"Payment Method", ImportField::paymentMethod},
                                                   {"Fund", ImportField::fund},
                                                   {"Amount", ImportField::amount}};
    // A column is there when any row has one of its keys. A present key is found in the first
    // row that has it (the sheet's rows share their keys), so no set of every row's keys is built.
    const auto present = [&](const QString& key) {
        return std::any_of(rows.begin(), rows.end(), [&](const SheetRow& row) { return row.values.contains(key); });
    };
    QStringList missing;
    const auto check = [&](const auto& required) {
        for (const RequiredColumn& column : required) {
            const QStringList& aliases = importFieldKeys(column.field);
            if (std::none_of(aliases.begin(), aliases.end(), present))
                missing << QString::fromLatin1(column.label);
        }
    };
    if (kind == ImportKind::members)
        check(members);
    else
        check(contributions);
    if (!missing.isEmpty())
        throw ApiException(QStringLiteral("The first row must hold the column headers; missing: %1. Get the template to see the layout.")
                               .arg(missing.join(QStringLiteral(", "))));
}

Json textJson(const std::optional<QString>& s) { return json::orNull(s); }

std::optional<QString> dayJson(const std::optional<QDate>& d)
{
    if (!d)
        return std::nullopt;
    return dateOnly(*d);
}

// ---- members ----

ImportRow memberRow(const FieldedRow& row)
{
    ImportRow out;
    const auto dateOf = [&](ImportField field, const char* label) {
        return parseImportDate(raw(row, field), [&](const QString& message) { out.errors << QLatin1String(label) + QStringLiteral(": ") + message; });
    };
    const std::optional<QDate> birth = dateOf(ImportField::dateOfBirth, "Date of birth");
    const std::optional<QDate> baptism = dateOf(ImportField::baptismDate, "Baptism date");
    const std::optional<QDate> joined = dateOf(ImportField::joinDate, "Join date");

    std::optional<QString> number = fieldText(row, ImportField::memberNo);
    if (number)
        number = number->toUpper();
    const std::optional<QString> first = fieldText(row, ImportField::firstName), middle = fieldText(row, ImportField::middleName),
                                 last = fieldText(row, ImportField::lastName), gender = fieldText(row, ImportField::gender),
                                 phone = fieldText(row, ImportField::phone);
    Json& d = out.data;
    d.get_ref<Json::object_t&>().reserve(20);  // the fields below, without regrowing
    d["memberNumber"] = textJson(number);
    d["firstName"] = textJson(first);
    d["middleName"] = textJson(middle);
    d["lastName"] = textJson(last);
    d["gender"] = textJson(gender);
    d["dateOfBirth"] = textJson(dayJson(birth));
    d["maritalStatus"] = textJson(fieldText(row, ImportField::maritalStatus));
    d["phone"] = textJson(phone);
    d["alternatePhone"] = textJson(fieldText(row, ImportField::alternatePhone));
    d["email"] = textJson(fieldText(row, ImportField::email));
    d["idNumber"] = textJson(fieldText(row, ImportField::idNumber));
    d["address"] = textJson(fieldText(row, ImportField::address));
    d["residence"] = textJson(fieldText(row, ImportField::residence));
    d["occupation"] = textJson(fieldText(row, ImportField::occupation));
    d["memberStatus"] = textJson(fieldText(row, ImportField::memberStatus));
    d["membershipType"] = textJson(fieldText(row, ImportField::membershipType));
    d["campus"] = textJson(fieldText(row, ImportField::campus));
    d["joinDate"] = textJson(dayJson(joined));
    d["isBaptized"] = yes(row, ImportField::baptised) || baptism.has_value();
    d["baptismDate"] = textJson(dayJson(baptism));

    out.label = QString::number(row.row);
    QStringList names;
    for (const std::optional<QString>& part : {first, middle, last}) {
        if (part)
            names << *part;
    }
    // The name always takes its place, even empty.
    QStringList summary{names.join(u' ').toUpper()};
    for (const std::optional<QString>& part : {gender, dmy(dayJson(birth)), phone}) {
        if (part)
            summary << *part;
    }
    out.summary = summary.join(QStringLiteral(" · "));
    return out;
}

// ---- contributions ----

// The amount of a row and the message when its value is no finite number; 0 then, and
// for a blank amount.
std::pair<double, std::optional<QString>> amountOf(const FieldedRow& row)
{
    const ImportValue v = raw(row, ImportField::amount);
    if (isNone(v))
        return {0.0, std::nullopt};
    const QString shown = textForm(v);
    const auto notANumber = std::pair<double, std::optional<QString>>{0.0, QStringLiteral("'%1' is not a number.").arg(shown)};
    double amount = 0.0;
    if (const qint64* i = std::get_if<qint64>(&v)) {
        amount = double(*i);
    } else if (const double* d = std::get_if<double>(&v)) {
        amount = *d;
    } else {
        QString digits = shown;
        digits.remove(u',');
        digits = digits.trimmed();
        if (digits.startsWith(u'+'))
            digits.remove(0, 1);
        const QByteArray utf8 = digits.toUtf8();
        const char* end = utf8.constData() + utf8.size();
        const auto [ptr, ec] = std::from_chars(utf8.constData(), end, amount, std::chars_format::general);
        if (utf8.isEmpty() || ec != std::errc() || ptr != end)
            return notANumber;
    }
    // An infinite gift would pass every check and spoil every total; JSON has no such number.
    if (!std::isfinite(amount))
        return notANumber;
    return {amount, std::nullopt};
}

struct Receipt {
    ImportRow row;
    QList<int> rowNumbers;
};

QString contributionSummary(const Json& d)
{
    const auto str = [&](const char* key) -> std::optional<QString> {
        const auto it = d.find(key);
        if (it == d.end() || !it->is_string())
            return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    QStringList lines;
    for (const Json& line : d.at("lines")) {
        const Json& fund = line.at("fund");
        lines << (fund.is_string() ? QString::fromStdString(fund.get<std::string>()) : QStringLiteral("?")) + u' ' +
                     QString::number(line.at("amount").get<double>(), 'f', 2);
    }
    std::optional<QString> giver;
    if (d.at("isAnonymous").get<bool>())
        giver = QStringLiteral("ANONYMOUS");
    else if (const auto number = str("memberNumber"))
        giver = number;
    else if (const auto name = str("contributorName"))
        giver = name->toUpper();
    QStringList parts;
    for (const std::optional<QString>& part : {dmy(str("date")), giver, std::optional<QString>(lines.join(QStringLiteral(" + "))),
                                               str("paymentMethod"), str("reference")}) {
        if (part && !part->isEmpty())
            parts << *part;
    }
    return parts.join(QStringLiteral(" · "));
}

QList<ImportRow> contributionRows(const QList<SheetRow>& rows)
{
    QList<Receipt> receipts;
    QHash<QString, qsizetype> openedBy;  // receipt group -> its receipt
    FieldPositions positions;
    for (const SheetRow& sheetRow : rows) {
        positions.follow(sheetRow.values);
        const FieldedRow row{sheetRow.row, sheetRow.values, positions};
        std::optional<QString> group = fieldText(row, ImportField::receiptGroup);
        if (group)
            group = group->toUpper();
        const auto [amount, amountError] = amountOf(row);
        const Json line{{"fund", textJson(fieldText(row, ImportField::fund))}, {"amount", amount}};

        if (group && openedBy.contains(*group)) {
            // Only the line of a later row of the group counts.
            Receipt& receipt = receipts[openedBy.value(*group)];
            receipt.row.data["lines"].push_back(line);
            receipt.rowNumbers << row.row;
            if (amountError)
                receipt.row.errors << QStringLiteral("Row %1: %2").arg(row.row).arg(*amountError);
            continue;
        }

        Receipt receipt;
        ImportRow& out = receipt.row;
        if (amountError)
            out.errors << *amountError;
        const std::optional<QDate> date =
            parseImportDate(raw(row, ImportField::date), [&](const QString& message) { out.errors << QStringLiteral("Date: ") + message; });
        const QString statusText = fieldText(row, ImportField::giftStatus).value_or(QString()).toLower();
        QString status = QStringLiteral("posted");
        if (statusText.startsWith(u'd')) {
            status = QStringLiteral("draft");
        } else if (!statusText.isEmpty() && !statusText.startsWith(u'p')) {
            out.errors << QStringLiteral("Status '%1' must be Posted or Draft.").arg(statusText);
            status = QStringLiteral("draft");
        }
        std::optional<QString> number = fieldText(row, ImportField::memberNo);
        if (number)
            number = number->toUpper();
        Json& d = out.data;
        d["date"] = textJson(dayJson(date));
        d["memberNumber"] = textJson(number);
        d["contributorName"] = textJson(fieldText(row, ImportField::giverName));
        d["isAnonymous"] = yes(row, ImportField::anonymous);
        d["paymentMethod"] = textJson(fieldText(row, ImportField::paymentMethod));
        d["reference"] = textJson(fieldText(row, ImportField::reference));
        d["currency"] = textJson(fieldText(row, ImportField::currency));
        d["status"] = status.toStdString();
        d["lines"] = Json::array({line});
        receipt.rowNumbers << row.row;
        if (group)
            openedBy.insert(*group, receipts.size());
        receipts.append(std::move(receipt));
    }

    QList<ImportRow> out;
    out.reserve(receipts.size());
    for (Receipt& receipt : receipts) {
        const auto [low, high] = std::minmax_element(receipt.rowNumbers.begin(), receipt.rowNumbers.end());
        receipt.row.label = *low == *high ? QString::number(*low) : QStringLiteral("%1-%2").arg(*low).arg(*high);
        receipt.row.summary = contributionSummary(receipt.row.data);
        out.append(std::move(receipt.row));
    }
    return out;
}

}  // namespace

QString headerKey(const QString& header)
{
    QString key;
    key.reserve(header.size());
    for (const QChar c : header.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            key.append(c);
    }
    return key;
}

// ---- sheet values ----

int SheetValues::indexOf(const QString& key) const { return m_keys ? m_keys->index.value(key, -1) : -1; }

const SheetValues::Entry* SheetValues::begin() const { return m_store ? m_store->entries.constData() + m_first : nullptr; }

bool SheetValues::contains(const QString& key) const { return indexOf(key) >= 0; }

QStringList SheetValues::keys() const { return m_keys ? m_keys->names : QStringList(); }

const ImportValue* SheetValues::find(const QString& key) const
{
    const int at = indexOf(key);
    if (at < 0 || m_count == 0)
        return nullptr;
    const Entry* it = std::lower_bound(begin(), end(), at, [](const Entry& entry, int i) { return entry.first < i; });
    return it != end() && it->first == at ? &it->second : nullptr;
}

const ImportValue* SheetValues::at(int position) const
{
    if (position < 0 || m_count == 0)
        return nullptr;
    const Entry* it = std::lower_bound(begin(), end(), position, [](const Entry& entry, int i) { return entry.first < i; });
    return it != end() && it->first == position ? &it->second : nullptr;
}

ImportValue SheetValues::value(const QString& key) const
{
    const ImportValue* found = find(key);
    return found != nullptr ? *found : ImportValue();
}

void SheetValues::insert(const QString& key, ImportValue value)
{
    // Keys and values of its own, so no other row changes with it.
    Store* own = new Store;
    if (m_count > 0)
        own->entries = QList<Entry>(begin(), end());
    m_store = own;
    m_first = 0;
    int at = indexOf(key);
    if (at < 0) {
        if (!m_keys)
            m_keys = new Keys;
        else
            m_keys.detach();
        at = int(m_keys->names.size());
        m_keys->names.append(key);
        m_keys->index.insert(key, at);
    }
    QList<Entry>& entries = m_store->entries;
    const auto it = std::lower_bound(entries.begin(), entries.end(), at, [](const Entry& entry, int i) { return entry.first < i; });
    const bool present = it != entries.end() && it->first == at;
    if (isNone(value)) {
        if (present)
            entries.erase(it);
    } else if (present) {
        it->second = std::move(value);
    } else {
        entries.insert(it, {at, std::move(value)});
    }
    m_count = int(entries.size());
}

SheetValuesBuilder::SheetValuesBuilder(const QStringList& keys)
{
    m_empty.m_keys = new SheetValues::Keys;
    m_empty.m_keys->names = keys;
    for (qsizetype i = 0; i < keys.size(); ++i)
        m_empty.m_keys->index.insert(keys.at(i), int(i));
    m_empty.m_store = new SheetValues::Store;
}

SheetValues SheetValuesBuilder::row(std::vector<std::pair<int, ImportValue>>& values)
{
    // Stable, so the later of two values at one position stays last and is the one kept. A
    // row's cells nearly always come left to right already.
    const auto byPosition = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(values.begin(), values.end(), byPosition))
        std::stable_sort(values.begin(), values.end(), byPosition);
    QList<SheetValues::Entry>& entries = m_empty.m_store->entries;
    SheetValues out = m_empty;
    out.m_first = int(entries.size());
    for (size_t i = 0; i < values.size(); ++i) {
        if (i + 1 < values.size() && values[i + 1].first == values[i].first)
            continue;
        if (!isNone(values[i].second))
            entries.append({values[i].first, std::move(values[i].second)});
    }
    out.m_count = int(entries.size()) - out.m_first;
    return out;
}

QList<SheetRow> readSheet(const QByteArray& bytes)
{
    // Each row becomes a sheet row as the reader hands it on, so the sheet's cells are never
    // all held at once. Headers come from sheet row 1 only, which leads a sheet that has it;
    // a sheet that starts lower has none.
    QList<SheetRow> out;
    QStringList keys;
    // The columns read, worked out once from the header: those with a key, and of two with
    // one key the leftmost. Every row shares the header's keys and keeps only its values.
    std::optional<SheetValuesBuilder> builder;
    std::vector<int> keyOfColumn;  // a column's position among the keys read, or -1
    std::vector<std::pair<int, ImportValue>> values;
    bool headed = false, anyRow = false;
    const auto onRow = [&](const XlsxRow& r) {
        anyRow = true;
        if (r.row == 1 && !headed) {
            headed = true;
            for (const XlsxCell& cell : r.cells) {
                if (cell.column >= keys.size())
                    keys.resize(cell.column + 1);
                keys[cell.column] = headerKey(textForm(plain(cell.value)));
            }
            QSet<QString> taken;
            QStringList read;
            keyOfColumn.assign(size_t(keys.size()), -1);
            for (qsizetype c = 0; c < keys.size(); ++c) {
                if (!keys.at(c).isEmpty() && !taken.contains(keys.at(c))) {
                    taken.insert(keys.at(c));
                    keyOfColumn[size_t(c)] = int(read.size());
                    read.append(keys.at(c));
                }
            }
            builder.emplace(read);
            return;
        }
        if (r.row <= 1 || !builder)
            return;
        // Only the row's own cells are looked at, however wide the header is.
        values.clear();
        for (const XlsxCell& cell : r.cells) {
            if (cell.column < 0 || size_t(cell.column) >= keyOfColumn.size() || keyOfColumn[size_t(cell.column)] < 0)
                continue;
            values.emplace_back(keyOfColumn[size_t(cell.column)], plain(cell.value));
        }
        SheetRow row;
        row.row = r.row;
        row.values = builder->row(values);
        if (row.values.hasValues())
            out.append(std::move(row));
    };
    try {
        xlsx::readFirstWorksheet(bytes, onRow);
    } catch (const std::exception&) {
        throw ApiException(unreadableWorkbook);
    }
    if (!anyRow)
        throw ApiException(QStringLiteral("The sheet is empty."));
    return out;
}

QList<ImportRow> parseRows(ImportKind kind, const QList<SheetRow>& rows)
{
    requireColumns(kind, rows);
    if (kind == ImportKind::contributions)
        return contributionRows(rows);
    QList<ImportRow> out;
    out.reserve(rows.size());
    FieldPositions positions;
    for (const SheetRow& row : rows) {
        positions.follow(row.values);
        out.append(memberRow(FieldedRow{row.row, row.values, positions}));
    }
    return out;
}

std::optional<QDate> parseImportDate(const ImportValue& value, const std::function<void(const QString&)>& onError)
{
    if (isNone(value))
        return std::nullopt;
    if (const QDate* d = std::get_if<QDate>(&value))
        return *d;
    // A number in range is a spreadsheet day number; others are read as text.
    std::optional<double> serial;
    if (const qint64* i = std::get_if<qint64>(&value))
        serial = double(*i);
    else if (const double* r = std::get_if<double>(&value))
        serial = *r;
    if (serial && *serial > 0 && *serial < 2958466)
        return QDate(1899, 12, 30).addDays(qint64(std::floor(*serial)));

    const QString t = textForm(value).trimmed();
    if (t.isEmpty())
        return std::nullopt;

    static const QRegularExpression monthName(QStringLiteral("^([0-9]{1,2})[- ]([A-Za-z]{3,})[- ]([0-9]{2,4})$"));
    static const QStringList months = {QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"), QStringLiteral("apr"),
                                       QStringLiteral("may"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("aug"),
                                       QStringLiteral("sep"), QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};

    // The first form that matches decides, valid date or not.
    int year = 0, month = 0, day = 0;
    bool matched = false;
    if (yearFirstDate(t, &year, &month, &day) || dayFirstDate(t, &year, &month, &day)) {
        matched = true;
    } else if (const QRegularExpressionMatch m3 = monthName.match(t); m3.hasMatch()) {
        const qsizetype index = months.indexOf(m3.captured(2).left(3).toLower());
        if (index >= 0) {
            day = m3.captured(1).toInt();
            month = int(index) + 1;
            year = m3.captured(3).toInt();
            matched = true;
        }
    }
    if (matched) {
        if (year < 100)
            year += 2000;
        const QDate d(year, month, day);
        if (d.isValid() && d.year() == year && d.month() == month && d.day() == day)
            return d;
    }
    onError(QStringLiteral("'%1' is not a date (use 2026-03-01, 01/03/2026 or 01-Mar-2026).").arg(t));
    return std::nullopt;
}
