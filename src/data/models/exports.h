#pragma once
// The exportable registers and the table of one register. Cells keep integers and reals
// apart: the writers and the reconciliation print them differently.
#include "data/models/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <variant>

// The kind keys of the registers.
namespace ExportKindKey {
inline const QString members = QStringLiteral("members");
inline const QString contributions = QStringLiteral("contributions");
inline const QString givingByFund = QStringLiteral("giving-by-fund");
inline const QString pledges = QStringLiteral("pledges");
inline const QString campaigns = QStringLiteral("campaigns");
inline const QString groups = QStringLiteral("groups");
inline const QString groupMembers = QStringLiteral("group-members");
inline const QString attendance = QStringLiteral("attendance");
inline const QString followUps = QStringLiteral("follow-ups");
inline const QString documents = QStringLiteral("documents");
inline const QString sermons = QStringLiteral("sermons");
}  // namespace ExportKindKey

// The column types, which tell the writers how to print a cell.
namespace ExportColumnType {
inline const QString text = QStringLiteral("text");
inline const QString date = QStringLiteral("date");
inline const QString money = QStringLiteral("money");
inline const QString number = QStringLiteral("number");
inline const QString yesno = QStringLiteral("yesno");
}  // namespace ExportColumnType

struct ExportKind {
    QString kind;
    QString label;
    std::optional<QString> dateLabel;  // none: the register has no date filter
    bool allowed = true;

    static ExportKind fromJson(const Json& json);

    // Only these registers take a status filter.
    bool hasStatus() const { return kind == ExportKindKey::contributions || kind == ExportKindKey::givingByFund; }
};

// The registers the demo and local stores offer, in the order the export screen lists them.
const QList<ExportKind>& storeExportKinds();

struct ExportColumn {
    QString title;
    QString type = ExportColumnType::text;

    static ExportColumn fromJson(const Json& json);
};

// A cell the server sent that is none of the plain kinds (an object or an array), kept as sent.
struct ExportJsonValue {
    Json value;
};

// A cell: none, text, integer, real, yes/no, date-time (with the zone it was written in),
// or a JSON value kept as sent.
using ExportCell = std::variant<std::monostate, QString, qint64, double, bool, QDateTime, ExportJsonValue>;
using ExportRow = QList<ExportCell>;

// The rows of a table, a list like any other. Letting go of a register of many rows frees
// every row and every text in it, a few hundred milliseconds for 500,000 gifts; when the
// window's thread holds the last copy of such a list, that work goes to a worker thread.
class ExportRows : public QList<ExportRow> {
public:
    using QList<ExportRow>::QList;
    ExportRows() = default;
    ExportRows(QList<ExportRow> rows) : QList<ExportRow>(std::move(rows)) {}
    ExportRows(const ExportRows&) = default;
    ExportRows(ExportRows&&) noexcept = default;
    // The rows replaced go as the destructor lets them go.
    ExportRows& operator=(const ExportRows& other);
    ExportRows& operator=(ExportRows&& other) noexcept;
    ~ExportRows();

    // Fewer rows are freed where they are let go: handing them over would cost more.
    static constexpr qsizetype freedOnWorkerFrom = 4096;
};

struct ExportTable {
    QString kind;
    QString title;
    QList<ExportColumn> columns;
    ExportRows rows;  // cells in column order; a row may be shorter or longer

    static ExportTable fromJson(const Json& json);
};

struct ExportFilter {
    std::optional<QDateTime> from;  // none: no limit
    std::optional<QDateTime> to;
    std::optional<QString> status;  // for the kinds with a status filter
};
