// The spreadsheet reader on any bytes or on any parts, and the import's reading and checks
// of any rows.
#include "fuzz_kit.h"

#include "core/network/api_exception.h"
#include "data/import/excel_import.h"
#include "data/import/xlsx_reader.h"
#include "data/local/local_database.h"
#include "data/repositories/local/local_church_repository.h"

#include "run_task.h"

#include <QTemporaryDir>

#include <memory>

namespace fuzzkit {
namespace {

// The sheet may be refused with an ApiException that has a message. An exception of another type
// is not caught and ends the run, as does a row without a label or with data that can't be written
// and read back.
void readRows(ImportKind kind, const QList<SheetRow>& rows)
{
    try {
        const QList<ImportRow> parsed = parseRows(kind, rows);
        for (const ImportRow& row : parsed) {
            expect(!row.label.isEmpty(), "an import row has a label");
            expect(row.data.is_object(), "an import row's data is an object");
            // The data is what the sync push sends.
            expect(!json::parse(json::dump(row.data)).is_discarded(), "an import row's data dumps");
        }
    } catch (const ApiException& e) {
        expect(!e.message().isEmpty(), "a refused sheet says why");
    }
}

}  // namespace

// Takes the same bytes through three stages: the plain reading with its bounds, the quick reading
// against the stream reader, and the import's reading as both kinds. The first two go on after a
// refusal, so bytes that are no workbook still reach the last one.
void runXlsx(const QByteArray& input)
{
    try {
        const XlsxSheet sheet = xlsx::readFirstWorksheet(input);
        for (const XlsxRow& row : sheet.rows) {
            // Rows count from 1 and columns from 0, so the row limit is included and the column
            // limit is not.
            expect(row.row >= 1 && row.row <= xlsx::maxRows, "a row number is on the sheet");
            expect(!row.cells.isEmpty(), "a row holds a cell");
            for (const XlsxCell& cell : row.cells)
                expect(cell.column >= 0 && cell.column < xlsx::maxColumns, "a column is on the sheet");
        }
    } catch (const XlsxReadError&) {
    }
    // The quick reading of the sheet and its shared strings gives what the stream reader
    // alone gives: the same rows, or a refusal too.
    {
        // Returns whether the reading finished. Rows are handed over one by one, so a refusal
        // halfway can leave some in the list; that is why the lists are compared only when both
        // readings succeed.
        const auto readAll = [&input](bool streamReaderOnly, QList<XlsxRow>* rows) {
            const auto onRow = [rows](const XlsxRow& row) { rows->append(row); };
            try {
                if (streamReaderOnly)
                    xlsx::readFirstWorksheetByStreamReader(input, onRow);
                else
                    xlsx::readFirstWorksheet(input, onRow);
                return true;
            } catch (const XlsxReadError&) {
                return false;
            }
        };
        QList<XlsxRow> quick, stream;
        const bool quickRead = readAll(false, &quick), streamRead = readAll(true, &stream);
        expect(quickRead == streamRead, "the quick reading refuses what the stream reader refuses");
        if (quickRead && streamRead) {
            // The sizes are compared before the contents, and "same" guards both loops, so the
            // first difference stops them and at() is never asked for a row or cell that the other
            // list lacks.
            bool same = quick.size() == stream.size();
            for (qsizetype r = 0; same && r < quick.size(); ++r) {
                const XlsxRow &a = quick.at(r), &b = stream.at(r);
                same = a.row == b.row && a.cells.size() == b.cells.size();
                for (qsizetype c = 0; same && c < a.cells.size(); ++c)
                    same = a.cells.at(c).column == b.cells.at(c).column && a.cells.at(c).value == b.cells.at(c).value;
            }
            expect(same, "the quick reading gives the stream reader's rows");
        }
    }
    QList<SheetRow> rows;
    try {
        rows = readSheet(input);
    } catch (const ApiException& e) {
        // Bytes from outside must end in one of these two messages; another text, or another type
        // of exception, counts as a failure.
        expect(e.message() == ImportText::unreadableWorkbook || e.message() == QLatin1String("The sheet is empty."),
               "a sheet is refused with one of its two texts");
        return;
    }
    // Both kinds are tried on the same rows, so each one also meets the other's headers.
    readRows(ImportKind::members, rows);
    readRows(ImportKind::contributions, rows);
}

// Splits the input into sections and names them by position, the reverse of partsOf in the seeds.
// The archive is built here, so changed bytes land in the parts and not in the zip's own
// structure.
void runXlsxParts(const QByteArray& input)
{
    const QList<QByteArray>& names = workbookPartNames();
    const QList<QByteArray> sections = input.split(partSeparator);
    QList<std::pair<QByteArray, QByteArray>> entries;
    // Sections beyond the known names are ignored.
    for (qsizetype i = 0; i < sections.size() && i < names.size(); ++i) {
        // An empty section leaves its part out of the archive: with sections "A", "" and "B" only
        // the first and third parts exist, which tests a workbook with a part missing.
        if (!sections.at(i).isEmpty())
            entries.append({names.at(i), sections.at(i)});
    }
    runXlsx(storedZip(entries));
}

namespace {

// A church file with a member and a gift, for the checks' look-ups and duplicates.
struct ImportChurch {
    // Declared first, so the folder exists before the registry is given its path.
    QTemporaryDir dir;
    std::shared_ptr<LocalDatabaseRegistry> registry;
    std::shared_ptr<LocalChurchRepository> repository;
    std::unique_ptr<ExcelImporter> importer;

    ImportChurch()
    {
        ensureApplication();
        registry = std::make_shared<LocalDatabaseRegistry>(dir.path(), PresetChurches{});
        registry->setGivingSearchIndex(false);
        std::shared_ptr<LocalDatabase> db = runTask(registry->open(QStringLiteral("grace.test")));
        repository = std::make_shared<LocalChurchRepository>(db, QStringLiteral("admin@grace.test"));
        // The first row of the members seed has this person's names, birth date and e-mail, and
        // the phone in its local form, so the checks have an existing member to compare with.
        NewMember m;
        m.firstName = QStringLiteral("Jane");
        m.lastName = QStringLiteral("Wanjiku");
        m.dateOfBirth = QDateTime(QDate(1990, 5, 17), QTime(0, 0));
        m.phone = QStringLiteral("254711000111");
        m.email = QStringLiteral("jane@grace.test");
        // The ids are read from the new church file, not assumed; an empty code list gives 0.
        const Lookups lookups = runTask(repository->lookups());
        m.genderId = lookups.genders.isEmpty() ? 0 : lookups.genders.first().id;
        m.maritalStatusId = lookups.maritalStatuses.isEmpty() ? 0 : lookups.maritalStatuses.first().id;
        runTask(repository->createMember(m));
        importer = std::make_unique<ExcelImporter>(repository);
    }
};

ImportChurch& importChurch()
{
    // One church serves all inputs of the process, because setting up a file on disk for each
    // would be slow. It is not reset between inputs, so a result stays repeatable only while the
    // checks save nothing.
    static ImportChurch* c = new ImportChurch;  // never destroyed: libFuzzer exits without unwinding
    return *c;
}

// "#12" an integer, "~2.5" a real, "!t" or "!f" true or false, "@2024-03-01" a date, an empty
// cell none, anything else text.
ImportValue cellOf(const QString& text)
{
    // Must come first: the mark is read with at(0), which needs at least one character.
    if (text.isEmpty())
        return {};
    const QString rest = text.mid(1);
    switch (text.at(0).unicode()) {
    case '#': {
        bool ok = false;
        const qint64 n = rest.toLongLong(&ok);
        // When the rest is no integer the cell becomes text without its mark, so "#12x" gives
        // "12x". The real and date marks fall back in the same way.
        return ok ? ImportValue(n) : ImportValue(rest);
    }
    case '~': {
        bool ok = false;
        const double d = rest.toDouble(&ok);
        return ok ? ImportValue(d) : ImportValue(rest);
    }
    case '!':
        // Only a "t" straight after the mark is true; "!f", "!yes" and a lone "!" are all false.
        return ImportValue(rest.startsWith(u't'));
    case '@': {
        // A day that does not exist is no valid date, so "@2024-02-30" becomes the text
        // "2024-02-30".
        const QDate d = QDate::fromString(rest, Qt::ISODate);
        return d.isValid() ? ImportValue(d) : ImportValue(rest);
    }
    default: {
        const QString t = text.trimmed();
        return t.isEmpty() ? ImportValue() : ImportValue(t);
    }
    }
}

}  // namespace

// The first line picks the kind ("m" members, anything else contributions) and names the
// columns; each further line is a row; cells are separated by "|".
void runImport(const QByteArray& input)
{
    const QStringList lines = QString::fromUtf8(input).split(u'\n');
    // Without a kind line and a header line there is nothing to read. Two lines are enough and
    // give no rows.
    if (lines.size() < 2)
        return;
    const ImportKind kind = lines.first().startsWith(u'm') ? ImportKind::members : ImportKind::contributions;
    const QStringList headers = lines.at(1).split(u'|');
    QList<SheetRow> rows;
    for (qsizetype i = 2; i < lines.size() && rows.size() < 64; ++i) {
        SheetRow row;
        row.row = int(i);
        const QStringList cells = lines.at(i).split(u'|');
        for (qsizetype c = 0; c < headers.size() && c < 64; ++c) {
            const QString key = headerKey(headers.at(c));
            // The first column with a given key wins; a repeated header or one with an empty key
            // is skipped along with its cells.
            if (key.isEmpty() || row.values.contains(key))
                continue;
            // A line shorter than the header gets blanks for the rest, and cells beyond the last
            // header are ignored.
            const ImportValue v = c < cells.size() ? cellOf(cells.at(c)) : ImportValue();
            row.values.insert(key, v);
            // Every value is tried as a date, whatever its column, since the reader has to cope
            // with numbers, booleans and blanks too.
            parseImportDate(v, [](const QString& message) { expect(!message.isEmpty(), "a date error says why"); });
        }
        rows.append(row);
    }
    QList<ImportRow> parsed;
    try {
        parsed = parseRows(kind, rows);
    } catch (const ApiException&) {
        return;
    }
    // The checks write each row's status and message into this shared list. The copy in "parsed"
    // stays as it was and gives the number of rows to compare with.
    auto shared = std::make_shared<QList<ImportRow>>(parsed);
    ImportChurch& church = importChurch();
    runTask(church.importer->validate(kind, shared));
    expect(shared->size() == parsed.size(), "the checks keep every row");
    for (const ImportRow& row : *shared) {
        // A created status would mean that a row was saved, which would change the church for the
        // inputs after this one.
        expect(row.status != ImportStatus::created, "the checks save nothing");
        if (!row.errors.isEmpty())
            expect(row.status != ImportStatus::ok, "a row with reading errors is not ready");
        if (row.status != ImportStatus::ok)
            expect(row.message.has_value() && !row.message->isEmpty(), "a row that is not ready says why");
    }
}

}  // namespace fuzzkit
