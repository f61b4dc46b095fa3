/*
 * Takes a spreadsheet from the chosen file to saved rows. checkFile parses it on a worker thread
 * and has the importer validate the rows, importReady saves those that are ready, and
 * shareTemplate hands out a template. One shared row list passes through checking and saving, and
 * the importer marks each row's status in it, so counts, chips and labels are worked out from that
 * list on demand. The busy text doubles as a lock: while it is set, none of the three jobs starts.
 * Changes are announced by stateChanged, which first rebuilds the visible entries.
 */
#include "ui/features/data/import_screen_view_model.h"

#include "core/network/api_exception.h"
#include "core/utils/guarded_task.h"
#include "data/providers/data_version.h"
#include "ui/widgets/toaster.h"
#include "data/import/xlsx_reader.h"
#include "ui/features/shared/crud/file_actions.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <array>

namespace {

// Sets the order of the chips and is what chooseFilter searches: a status left out here would have
// no chip and could not be chosen.
constexpr std::array<ImportStatus, 4> kStatuses{ImportStatus::ok, ImportStatus::duplicate, ImportStatus::error, ImportStatus::created};

QString statusKey(ImportStatus status)
{
    // Without a default case, compilers can warn about a status that is not handled; the return
    // below the switch only serves values outside the enumeration.
    switch (status) {
    case ImportStatus::ok:
        return QStringLiteral("ok");
    case ImportStatus::duplicate:
        return QStringLiteral("duplicate");
    case ImportStatus::error:
        return QStringLiteral("error");
    case ImportStatus::created:
        return QStringLiteral("created");
    }
    return QString();
}

// chooseFilter also uses this mapping backwards, so each status needs a filter of its own, and
// none may map to AllRows.
ImportScreenViewModel::Filter importFilterOf(ImportStatus status)
{
    switch (status) {
    case ImportStatus::ok:
        return ImportScreenViewModel::Filter::ReadyRows;
    case ImportStatus::duplicate:
        return ImportScreenViewModel::Filter::DuplicateRows;
    case ImportStatus::error:
        return ImportScreenViewModel::Filter::ErrorRows;
    case ImportStatus::created:
        return ImportScreenViewModel::Filter::ImportedRows;
    }
    return ImportScreenViewModel::Filter::AllRows;
}

int countOf(const QList<ImportRow>& rows, ImportStatus status)
{
    return int(std::count_if(rows.begin(), rows.end(), [status](const ImportRow& row) { return row.status == status; }));
}

// Only adds an "s": 1 gives "1 member", 0 gives "0 members".
QString plural(int n, const QString& word)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(word, n == 1 ? QString() : QStringLiteral("s"));
}

// A URL that is not a local file keeps its full text, since it has no plain path to turn into.
QString pathOf(const QUrl& file)
{
    return file.isLocalFile() ? file.toLocalFile() : file.toString();
}

// The file's bytes, read only when the reader would take a file of its size.
QByteArray workbookBytes(const QString& path)
{
    QFile file(path);
    // The size is checked before opening, so an oversized file is refused without reading it.
    if (QFileInfo(path).size() > xlsx::maxFileBytes || !file.open(QIODevice::ReadOnly))
        throw ApiException(ImportText::unreadableWorkbook);
    // Asks for one byte more than allowed: a file that grew since the check, or whose size was
    // reported too small, then comes back over the limit and is refused below instead of being cut
    // off unnoticed.
    QByteArray bytes = file.read(xlsx::maxFileBytes + 1);
    if (bytes.size() > xlsx::maxFileBytes || file.error() != QFileDevice::NoError)
        throw ApiException(ImportText::unreadableWorkbook);
    return bytes;
}

// What the worker hands back: the rows, or the exception that stopped it, carried as a value for
// parseFile to rethrow.
struct ParsedFile {
    QList<ImportRow> rows;
    std::exception_ptr error;
};

// The file is read and parsed on a worker thread: a workbook near the reader's limits takes
// seconds, and the window keeps drawing meanwhile.
QCoro::Task<ImportRows> parseFile(QString path, ImportKind kind)
{
    // Path and kind are copied in, so the worker never touches the view model.
    QFuture<ParsedFile> parsing = QtConcurrent::run([path, kind] {
        ParsedFile out;
        try {
            const QList<SheetRow> sheet = readSheet(workbookBytes(path));
            if (sheet.isEmpty())
                throw ApiException(ImportScreenText::headersOnly);
            out.rows = parseRows(kind, sheet);
        } catch (...) {
            // Caught on the worker so that the rethrow after the wait raises the very same
            // exception, with its message for the page.
            out.error = std::current_exception();
        }
        return out;
    });
    ParsedFile parsed = co_await parsing;
    if (parsed.error)
        std::rethrow_exception(parsed.error);
    // From here on there is one list, shared by pointer between the view model and the importer's
    // jobs.
    co_return std::make_shared<QList<ImportRow>>(std::move(parsed.rows));
}

// validate leaves its findings in the shared list, so the same pointer comes back. Taking the
// importer by value keeps it alive while the coroutine waits.
QCoro::Task<ImportRows> checkRows(std::shared_ptr<ExcelImporter> importer, ImportKind kind, ImportRows rows)
{
    co_await importer->validate(kind, rows);
    co_return rows;
}

// Saved rows must reach every list, so the data version moves whenever a row was saved,
// even when a later batch failed; and whether the screen is still shown or not.
QCoro::Task<void> saveRows(std::shared_ptr<ExcelImporter> importer, ImportKind kind, ImportRows rows, ExcelImporter::Progress progress,
                           QPointer<DataVersion> version)
{
    // The list may already hold saved rows from an earlier, partly failed run. With 40 saved
    // before, a failure that leaves 40 does not move the version, while one that leaves 55 does.
    const int createdBefore = countOf(*rows, ImportStatus::created);
    std::exception_ptr failure;
    try {
        co_await importer->importRows(kind, rows, std::move(progress));
    } catch (...) {
        // Held back so that the version can move before the error goes on to the caller.
        failure = std::current_exception();
    }
    // A run without failure moves the version whatever it saved. The QPointer is empty if the
    // version object went away while the rows were being saved.
    if (version && (!failure || countOf(*rows, ImportStatus::created) > createdBefore))
        version->bump();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> shareTemplateFile(std::shared_ptr<ExcelImporter> importer, ImportKind kind, QString kindWord, std::shared_ptr<Desktop> desktop)
{
    const QByteArray bytes = co_await importer->templateFile(kind);
    // The kind word makes the file name, as in "members-template.xlsx".
    const QString path = tempFile(kindWord + QStringLiteral("-template.xlsx"), bytes);
    co_await shareLocalFile(desktop, path, ImportScreenText::spreadsheetType, QString(),
                            QStringLiteral("Solvendara %1 template").arg(kindWord));
}

}  // namespace

ImportScreenViewModel::ImportScreenViewModel(QObject* parent) : QObject(parent)
{
    // First of the listeners, so whoever follows `stateChanged` reads the new rows.
    connect(this, &ImportScreenViewModel::stateChanged, this, &ImportScreenViewModel::showEntries);
}

// Delegates so that the showEntries connection is made here too. No signal is sent, as nobody can
// be listening yet.
ImportScreenViewModel::ImportScreenViewModel(DataContext context, ImportKind kind, QObject* parent) : ImportScreenViewModel(parent)
{
    m_context = std::move(context);
    m_kind = kind;
}

void ImportScreenViewModel::setContextHolder(DataContextHolder* holder)
{
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    m_context = holder->context();
    Q_EMIT stateChanged();
}

ImportScreenViewModel::State ImportScreenViewModel::state() const
{
    // Rows win over an error: after a failed import the checked rows stay on the page, with the
    // error beside them.
    if (m_rows)
        return State::Data;
    if (m_error)
        return State::Error;
    // The template alone is made without a file.
    return busy() && m_fileName ? State::Loading : State::Empty;
}

QString ImportScreenViewModel::kindName() const
{
    return kindWord();
}

void ImportScreenViewModel::setKindName(const QString& name)
{
    // Any name other than "members" means contributions.
    const ImportKind kind = name == QLatin1String("members") ? ImportKind::members : ImportKind::contributions;
    if (kind == m_kind)
        return;
    m_kind = kind;
    Q_EMIT kindChanged();
    // The title, help text and import label depend on the kind, so listeners of either signal must
    // read again.
    Q_EMIT stateChanged();
}

QString ImportScreenViewModel::kindWord() const
{
    return m_kind == ImportKind::members ? QStringLiteral("members") : QStringLiteral("contributions");
}

QString ImportScreenViewModel::title() const
{
    return m_kind == ImportKind::members ? QStringLiteral("Import members") : QStringLiteral("Import contributions");
}

QString ImportScreenViewModel::helpText() const
{
    if (m_kind == ImportKind::members)
        return QStringLiteral("One member per row. Required: First Name, Last Name, Gender, Date of Birth, Marital Status. "
                              "Codes or names from the template's \"Allowed values\" sheet.");
    return QStringLiteral("One gift per row. Required: Date, Payment Method, Fund, Amount, and a Member No, Giver Name or "
                          "Anonymous = Yes. Rows with the same Receipt Group become one receipt.");
}

int ImportScreenViewModel::count(ImportStatus status) const
{
    return m_rows ? countOf(*m_rows, status) : 0;
}

QString ImportScreenViewModel::countsLine() const
{
    if (!m_rows)
        return QString();
    // With 12 saved rows, 3 duplicates and 1 error the whole line reads "12 imported · 3
    // duplicates · 1 errors".
    const QString rest = QStringLiteral(" · %1 duplicates · %2 errors").arg(count(ImportStatus::duplicate)).arg(count(ImportStatus::error));
    // Once anything is saved, "nothing saved yet" would be untrue, even after a failure.
    const int created = count(ImportStatus::created);
    if (m_imported || created > 0)
        return QStringLiteral("%1 imported").arg(created) + rest;
    return QStringLiteral("%1 ready").arg(count(ImportStatus::ok)) + rest + QStringLiteral(" — nothing saved yet");
}

QVariantList ImportScreenViewModel::chips() const
{
    if (!m_rows)
        return {};
    const auto chip = [](Filter filter, const QString& key, const QString& label, bool selected) {
        return QVariantMap{{QStringLiteral("filter"), int(filter)},
                           {QStringLiteral("key"), key},
                           {QStringLiteral("label"), label},
                           {QStringLiteral("selected"), selected}};
    };
    // The chip for all rows is always there and is selected when no filter is set.
    QVariantList out{chip(Filter::AllRows, QStringLiteral("all"), QStringLiteral("All %1").arg(m_rows->size()), !m_filter)};
    for (ImportStatus status : kStatuses) {
        // A status without rows gets no chip: 7 ready rows and 3 errors give "All 10", "Ready 7"
        // and "Error 3".
        if (const int n = count(status); n > 0)
            out.append(chip(importFilterOf(status), statusKey(status), QStringLiteral("%1 %2").arg(badge(status)).arg(n), m_filter == status));
    }
    return out;
}

void ImportScreenViewModel::showEntries()
{
    QList<QVariantMap> out;
    // Without rows the list is emptied, so entries of an earlier file do not linger while a new
    // one is checked.
    if (!m_rows) {
        m_entries->clear();
        return;
    }
    for (const ImportRow& row : *m_rows) {
        // Filtering comes before the limit, so the limit counts matching rows only and a late
        // error row can still be listed.
        if (m_filter && row.status != *m_filter)
            continue;
        if (out.size() == ImportScreenText::listedRows)
            break;
        QStringList subtitle;
        // Missing and empty parts are dropped, so the separator never stands at an edge or next to
        // nothing.
        for (const std::optional<QString>& part : {row.number, row.message}) {
            if (part && !part->isEmpty())
                subtitle << *part;
        }
        out.append(QVariantMap{{QStringLiteral("label"), QStringLiteral("#") + row.label},
                               {QStringLiteral("title"), row.summary.isEmpty() ? QStringLiteral("(empty row)") : row.summary},
                               {QStringLiteral("subtitle"), subtitle.join(QStringLiteral(" · "))},
                               {QStringLiteral("badge"), badge(row.status)},
                               {QStringLiteral("color"), badgeColor(row.status)}});
    }
    m_entries->setRows(out);
}

QString ImportScreenViewModel::moreText() const
{
    if (!m_rows)
        return QString();
    // Must count by the same filter as showEntries, or the number would not fit the list: 25
    // matching rows beyond the limit give "… and 25 more".
    const int matching = m_filter ? count(*m_filter) : int(m_rows->size());
    if (matching <= ImportScreenText::listedRows)
        return QString();
    return QStringLiteral("… and %1 more").arg(matching - ImportScreenText::listedRows);
}

QString ImportScreenViewModel::importLabel() const
{
    const int ready = count(ImportStatus::ok);
    if (ready == 0)
        return QStringLiteral("Nothing to import");
    // One ready row gives "Import 1 member" and five give "Import 5 members".
    return QStringLiteral("Import ") + plural(ready, m_kind == ImportKind::members ? QStringLiteral("member") : QStringLiteral("contribution"));
}

bool ImportScreenViewModel::canImport() const
{
    return !busy() && count(ImportStatus::ok) > 0;
}

QString ImportScreenViewModel::badge(ImportStatus status)
{
    switch (status) {
    case ImportStatus::ok:
        return QStringLiteral("Ready");
    case ImportStatus::duplicate:
        return QStringLiteral("Duplicate");
    case ImportStatus::error:
        return QStringLiteral("Error");
    case ImportStatus::created:
        return QStringLiteral("Imported");
    }
    return QString();
}

// The values are read as alpha, red, green, blue, so the leading FF makes each colour opaque.
QColor ImportScreenViewModel::badgeColor(ImportStatus status)
{
    switch (status) {
    case ImportStatus::ok:
        return QColor::fromRgba(0xFF2364AA);
    case ImportStatus::duplicate:
        return QColor::fromRgba(0xFF9E9E9E);
    case ImportStatus::error:
        return QColor::fromRgba(0xFFEF5B5B);
    case ImportStatus::created:
        return QColor::fromRgba(0xFF05A173);
    }
    return QColor();
}

void ImportScreenViewModel::chooseFilter(Filter chosen)
{
    // Stays empty when no status maps to the chosen filter, which is how AllRows removes the
    // filtering.
    std::optional<ImportStatus> filter;
    for (ImportStatus status : kStatuses) {
        if (importFilterOf(status) == chosen)
            filter = status;
    }
    // Choosing the current filter again does not rebuild the list.
    if (filter == m_filter)
        return;
    m_filter = filter;
    Q_EMIT stateChanged();
}

// Signals even when the text is the same, so callers set their other members first and let this
// one signal publish them together.
void ImportScreenViewModel::setBusy(std::optional<QString> text)
{
    m_busy = std::move(text);
    Q_EMIT stateChanged();
}

void ImportScreenViewModel::toast(const QString& message, bool error) const
{
    if (m_context.toaster)
        m_context.toaster->show(message, error);
}

void ImportScreenViewModel::checkFile(const QUrl& file)
{
    if (busy() || !m_context.isComplete() || file.isEmpty())
        return;
    const QString path = pathOf(file);
    m_fileName = QFileInfo(path).fileName();
    // The earlier file's results go before the new check begins; otherwise state() would keep
    // answering Data or Error instead of Loading.
    m_rows.reset();
    m_error.reset();
    m_filter.reset();
    m_imported = false;
    setBusy(QStringLiteral("Checking %1…").arg(*m_fileName));
    // Captured by value in the handlers below, because they run after this function has returned.
    auto failed = [this](const QString& error) {
        m_error = error;
        Q_EMIT stateChanged();
    };
    // Once the screen has gone its rows are not checked.
    runGuarded(
        this, [path, kind = m_kind] { return parseFile(path, kind); },
        [this, failed](ImportRows parsed) {
            // The importer is made only once parsing has succeeded. Busy stays set across both
            // steps: the inner task's last handler clears it, or the outer failure handler does
            // when the file cannot be parsed.
            return runGuarded(
                this, [engine = m_context.importer(), kind = m_kind, parsed] { return checkRows(engine, kind, parsed); },
                [this](ImportRows rows) {
                    // The page opens on the errors if there are any, and otherwise on all rows.
                    // Filter and rows are both set before the signal, so the list is built from a
                    // matching pair.
                    m_filter = countOf(*rows, ImportStatus::error) > 0 ? std::optional(ImportStatus::error) : std::nullopt;
                    m_rows = std::move(rows);
                    Q_EMIT stateChanged();
                },
                failed, [this] { setBusy(std::nullopt); });
        },
        [this, failed](const QString& error) {
            setBusy(std::nullopt);
            failed(error);
        });
}

void ImportScreenViewModel::importReady()
{
    if (busy() || !m_rows || !m_context.isComplete())
        return;
    setBusy(QStringLiteral("Importing…"));
    // Saving may go on after the screen has closed, so progress reports are tied to its existence.
    ExcelImporter::Progress progress = whileOwnerExists(
        this, [this](int done, int total) { setBusy(QStringLiteral("Importing %1 of %2…").arg(done).arg(total)); });
    runGuarded(
        this,
        [kind = m_kind, rows = m_rows, engine = m_context.importer(), progress, version = QPointer<DataVersion>(m_context.dataVersion)] {
            return saveRows(engine, kind, rows, progress, version);
        },
        [this] {
            const int created = count(ImportStatus::created);
            // Rows the server left unanswered are still ready: the bar offers them again.
            m_imported = count(ImportStatus::ok) == 0;
            // Shows what still needs attention first: the errors if any, otherwise the rows just
            // imported.
            m_filter = count(ImportStatus::error) > 0 ? ImportStatus::error : ImportStatus::created;
            Q_EMIT stateChanged();
            toast(QStringLiteral("Imported ") + plural(created, m_kind == ImportKind::members ? QStringLiteral("member") : QStringLiteral("contribution")));
        },
        [this](const QString& error) {
            // The rows stay in place, so those saved before the failure still count as imported
            // and the ready ones can be tried again.
            m_error = error;
            Q_EMIT stateChanged();
        },
        [this] { setBusy(std::nullopt); });
}

void ImportScreenViewModel::shareTemplate()
{
    if (busy() || !m_context.isComplete())
        return;
    // With no file chosen yet, state() stays Empty during this job, because Loading also needs a
    // file name.
    setBusy(QStringLiteral("Creating the template…"));
    // Kind and word are taken together now, so a later change of kind cannot give one kind's
    // template the other's name. A failure becomes a toast and leaves m_error alone, since it says
    // nothing about the checked file.
    runGuarded(
        this, [engine = m_context.importer(), kind = m_kind, word = kindWord(), desktop = m_context.desktop] {
            return shareTemplateFile(engine, kind, word, desktop);
        },
        [] {}, [this](const QString& error) { toast(error, true); }, [this] { setBusy(std::nullopt); });
}
