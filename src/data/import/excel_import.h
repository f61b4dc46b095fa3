#pragma once
// The spreadsheet import of members and contributions: the sheet's rows read into
// ImportRows (readSheet, parseRows), checked against the church's code lists and records
// and saved on the road of the signed-in mode (ExcelImporter), and the template users fill.
// Each row's `data` is also the record the church server's sync push receives.
#include "core/network/http_client.h"
#include "core/utils/clock.h"
#include "core/utils/json.h"
#include "data/models/lookups.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class ChurchRepository;
class LocalChurchRepository;
namespace import_checks {
struct CodeLists;
}  // namespace import_checks

enum class ImportKind { members, contributions };

// In this order; a row starts ok. The screen shows Ready, Duplicate, Error and Imported.
enum class ImportStatus { ok, duplicate, error, created };

// A cell's plain value: none, text (trimmed, never blank), integer, real, true/false or a
// date without time of day. A formula cell gives its formula's text.
using ImportValue = std::variant<std::monostate, QString, qint64, double, bool, QDate>;

// A sheet row's values under their header keys (a key may hold none). The rows of one sheet
// share one list of keys and one store of values, and a row keeps only the values that are not
// none: a row costs what its cells hold, not what its header does, and no allocation of its own
// (a hash a row took kilobytes).
class SheetValues {
public:
    // Sets a key's value; a key the row does not have yet is added to its own keys. A row that
    // shares its keys or values with others takes copies of its own first.
    void insert(const QString& key, ImportValue value);
    // The key's value, or none when it holds none or the row has no such key.
    ImportValue value(const QString& key) const;
    // The key's value when it holds one, else nullptr.
    const ImportValue* find(const QString& key) const;
    bool contains(const QString& key) const;
    QStringList keys() const;
    // Whether any key holds a value.
    bool hasValues() const { return m_count > 0; }
    // A key's position among the row's keys, or -1. Rows that share their keys (as the rows
    // of one sheet do) share the positions, so a reader of many rows looks a key up once.
    int position(const QString& key) const { return indexOf(key); }
    bool sharesKeysWith(const SheetValues& other) const { return m_keys == other.m_keys; }
    // The value at a key's position when it holds one, else nullptr.
    const ImportValue* at(int position) const;

private:
    friend class SheetValuesBuilder;
    using Entry = std::pair<int, ImportValue>;  // a key's position and its value
    struct Keys : QSharedData {
        QStringList names;
        QHash<QString, int> index;
    };
    struct Store : QSharedData {
        QList<Entry> entries;
    };
    // The position of a key, or -1.
    int indexOf(const QString& key) const;
    const Entry* begin() const;
    const Entry* end() const { return begin() + m_count; }

    QExplicitlySharedDataPointer<Keys> m_keys;
    QExplicitlySharedDataPointer<Store> m_store;
    // This row's entries in the store: by key position, ascending, none left out.
    int m_first = 0;
    int m_count = 0;
};

// Makes the rows of one sheet over one list of keys, all sharing one store of values.
class SheetValuesBuilder {
public:
    explicit SheetValuesBuilder(const QStringList& keys);
    // A row of these values by key position (as the keys are listed), in any order; of two at
    // one position the later counts, and none are left out. Takes the values' contents.
    SheetValues row(std::vector<std::pair<int, ImportValue>>& values);

private:
    SheetValues m_empty;
};

// One data row of the sheet: its 1-based sheet row number ("__row") and each read
// column's value under its header key.
struct SheetRow {
    int row = 0;
    SheetValues values;
};

struct ImportRow {
    QString label;    // "5", or "5-7" for a receipt merged from rows 5 to 7
    QString summary;  // one line for the screen
    Json data = Json::object();  // the parsed fields under their keys, in the server's wire form
    QStringList errors;          // reading errors in the order found; validation leaves them
    ImportStatus status = ImportStatus::ok;
    std::optional<QString> message;
    std::optional<QString> number;
    // The sync id the row was first sent to the church server under, sent again with every
    // later try so a lost answer never makes the record twice.
    std::optional<QString> syncId;
};

// The rows of one import; validation and saving update them in place.
using ImportRows = std::shared_ptr<QList<ImportRow>>;

namespace ImportText {
inline const QString unreadableWorkbook = QStringLiteral("The file could not be read as an Excel (.xlsx) workbook.");
}  // namespace ImportText

// The rows of the first worksheet. Throws ApiException "The file could not be read as an
// Excel (.xlsx) workbook." or "The sheet is empty."; an empty list for a sheet with
// headers and no data.
QList<SheetRow> readSheet(const QByteArray& bytes);

// Lower case with everything but a-z and 0-9 removed: "First Name*" gives "firstname".
QString headerKey(const QString& header);

// One ImportRow per member row, or per receipt of contributions; throws ApiException
// when a required column is missing.
QList<ImportRow> parseRows(ImportKind kind, const QList<SheetRow>& rows);

// The date a value gives, or none; calls `onError` once with the message for a non-blank
// value that is no date.
std::optional<QDate> parseImportDate(const ImportValue& value, const std::function<void(const QString&)>& onError);

// Checks and saves the rows of one action of the import screen. The road follows the
// repository: with a client, the church server's sync push; over a LocalChurchRepository,
// the church file; otherwise the repository's create operations (the demo church).
// Keep the importer alive until a task it returned has finished.
class ExcelImporter {
public:
    // Called with the rows handled so far and the rows being saved.
    using Progress = std::function<void(int done, int total)>;

    explicit ExcelImporter(std::shared_ptr<ChurchRepository> repository, std::shared_ptr<HttpClient> client = nullptr,
                           std::shared_ptr<Clock> clock = Clock::system());
    ~ExcelImporter();
    ExcelImporter(const ExcelImporter&) = delete;
    ExcelImporter& operator=(const ExcelImporter&) = delete;

    // Gives every row its verdict (ok, duplicate or error, with a message), in list order.
    QCoro::Task<void> validate(ImportKind kind, ImportRows rows);
    // Saves every row whose status is ok; the others stay as they are.
    QCoro::Task<void> importRows(ImportKind kind, ImportRows rows, Progress progress = {});
    // The .xlsx template of the kind: its data sheet, "Instructions" and "Allowed values".
    QCoro::Task<QByteArray> templateFile(ImportKind kind);

private:
    QCoro::Task<void> load();
    // The member id of each number in the demo church; none with the church server, which
    // decides about member numbers itself.
    QCoro::Task<QList<std::optional<qint64>>> memberIdsElsewhere(QList<std::optional<QString>> numbers);
    QCoro::Task<std::optional<qint64>> memberId(QString number);
    QCoro::Task<void> validateMembers(ImportRows rows);
    QCoro::Task<void> validateContributions(ImportRows rows);
    QCoro::Task<void> saveLocally(ImportKind kind, ImportRows rows, Progress progress);
    QCoro::Task<void> saveInDemo(ImportKind kind, ImportRows rows, Progress progress);
    QCoro::Task<void> importViaServer(ImportKind kind, ImportRows rows, Progress progress);

    std::shared_ptr<ChurchRepository> m_repository;
    std::shared_ptr<HttpClient> m_client;
    std::shared_ptr<Clock> m_clock;
    LocalChurchRepository* m_local = nullptr;
    Lookups m_lookups;
    std::shared_ptr<const import_checks::CodeLists> m_lists;  // m_lookups, found by code and name
    bool m_loaded = false;
};
