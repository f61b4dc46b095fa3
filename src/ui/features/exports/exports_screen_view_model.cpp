/*
 * Keeps the filters of the export screen and turns them into one key that decides which table is
 * previewed and written out. Every filter change ends in refresh(), which settles the register,
 * follows the table of the resulting key and then announces the change, so the getters read one
 * consistent state. The getters hold no copies of fetched data: they read the providers' states on
 * each call and give empty results until the context is complete. A download takes a snapshot of
 * the shown table and the filter texts, writes the file on a worker thread, and then shares it or
 * saves it, with the busy flag holding back a second one.
 */
#include "ui/features/exports/exports_screen_view_model.h"

#include "core/network/api_exception.h"
#include "core/utils/fmt.h"
#include "core/utils/guarded_task.h"
#include "ui/widgets/toaster.h"
#include "data/exports/export_writers.h"
#include "ui/features/shared/crud/file_actions.h"

#include <QFileInfo>
#include <QLocale>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <exception>

namespace {

// The status key that narrows nothing. It has to stay equal to the starting value of m_status,
// because subtitleFor() leaves the status out by comparing with it.
const QString kAll = QStringLiteral("all");
const QString kSpreadsheetType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

QVariantMap exportOption(const QString& key, const QString& label)
{
    return QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), label}};
}

const QLocale& english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// "#,##0.00"
QString moneyPattern(double value)
{
    return english().toString(value, 'f', 2);
}

// "#,##0.##"
QString numberPattern(double value)
{
    // Rounds to two decimals first, then trims: 1234.50 becomes "1,234.5" and 1200.00 becomes
    // "1,200". Trimming is tied to a decimal point, so the zeros of a whole number are not eaten.
    // A small negative such as -0.001 ends as "-0", which is why the last line turns that into
    // "0".
    QString text = english().toString(value, 'f', 2);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Reduces a picked value to local midnight of its day, so two picks of one day compare equal.
// Null, invalid or unconvertible values give no date, which clears the filter.
std::optional<QDateTime> dateOf(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    const QDateTime at = value.toDateTime();
    if (!at.isValid())
        return std::nullopt;
    // The conversion to local time must come before date(): local midnight of 5 March at UTC+2,
    // held as UTC, is 22:00 on 4 March and would give the wrong day.
    return QDateTime(at.toLocalTime().date(), QTime(0, 0));
}

QVariant variantOf(const std::optional<QDateTime>& date)
{
    return date ? QVariant(*date) : QVariant();
}

// What the worker hands back: the bytes, or the exception that stopped the writing. Carrying the
// exception as a value lets deliver() rethrow the original one after the wait.
struct Written {
    QByteArray bytes;
    std::exception_ptr error;
};

// The file is written on a worker thread over a shared copy of the table, so a register of
// any size never stops the window.
QCoro::Task<std::optional<QString>> deliver(ExportTable table, QString extension, bool share, QString churchName, QString subtitle,
                                            QString fileName, std::shared_ptr<Clock> clock, std::shared_ptr<Desktop> desktop)
{
    // Any extension other than "xlsx" is written as CSV, which uses neither the church name, the
    // subtitle nor the clock.
    const bool xlsx = extension == QLatin1String("xlsx");
    // The worker captures copies and no view model, so nothing it reads depends on the screen
    // still being there.
    QFuture<Written> writing = QtConcurrent::run([table, xlsx, churchName, subtitle, clock] {
        Written out;
        try {
            out.bytes = xlsx ? exportToXlsx(table, churchName, subtitle, clock) : exportToCsv(table);
        } catch (...) {
            out.error = std::current_exception();
        }
        return out;
    });
    // The coroutine is suspended here while the worker runs, so the event loop goes on. The error
    // is looked at only after this, before any file is offered.
    const Written written = co_await writing;
    if (written.error)
        std::rethrow_exception(written.error);
    if (share) {
        // Sharing returns no name, so the caller shows no "saved" message.
        co_await shareFile(desktop, fileName, written.bytes, xlsx ? kSpreadsheetType : ExportsScreenText::csvType);
        co_return std::nullopt;
    }
    const std::optional<QString> saved = co_await saveFileAs(desktop, fileName, written.bytes);
    // No path means that nothing was saved under a name, and the caller stays silent.
    if (!saved)
        co_return std::nullopt;
    // The name the user chose, which may not be the one suggested.
    co_return QFileInfo(*saved).fileName() + QStringLiteral(" saved");
}

}  // namespace

ExportsScreenViewModel::ExportsScreenViewModel(QObject* parent) : QObject(parent) {}

ExportsScreenViewModel::ExportsScreenViewModel(ExportsContext context, QObject* parent) : QObject(parent), m_context(std::move(context))
{
    // With an incomplete context this does nothing, and a holder set later can still supply one.
    start();
}

void ExportsScreenViewModel::setContextHolder(ExportsContextHolder* holder)
{
    // m_holder turns null when the holder is destroyed, so the test for a complete context is what
    // still refuses a second one then.
    if (!holder || m_holder || m_context.isComplete())
        return;
    m_holder = holder;
    // The context is copied, so the screen does not read the holder again.
    m_context = holder->context();
    start();
}

void ExportsScreenViewModel::start()
{
    if (!m_context.isComplete())
        return;
    // The watch is followed by a direct refresh(), so a list that is already loaded is used
    // without waiting for its next change.
    m_kinds = m_context.kinds->watch([this](const AsyncValue<QList<ExportKind>>&) { refresh(); });
    refresh();
}

const AsyncValue<QList<ExportKind>>* ExportsScreenViewModel::kindsState() const
{
    return m_context.isComplete() ? &m_context.kinds->state() : nullptr;
}

const AsyncValue<ExportTable>* ExportsScreenViewModel::previewValue() const
{
    // Reads the table of m_key, the key last followed, and not a freshly computed previewKey().
    // The two agree once refresh() has run.
    return m_context.isComplete() && m_key ? &m_context.table(*m_key).state() : nullptr;
}

const ExportTable* ExportsScreenViewModel::shownTable() const
{
    const auto* state = previewValue();
    // Loading is ruled out as well as a missing value, so a table being fetched again is neither
    // shown nor downloaded. The pointer leads into the provider's state, so copy the table before
    // anything that may change that state.
    return state && !state->isLoading() && state->hasValue() ? &state->value() : nullptr;
}

QList<ExportKind> ExportsScreenViewModel::allowedKinds() const
{
    QList<ExportKind> out;
    const auto* state = kindsState();
    if (!state || !state->hasValue())
        return out;
    for (const ExportKind& kind : state->value()) {
        if (kind.allowed)
            out.append(kind);
    }
    return out;
}

// The order matters: follow() builds its key from the kind that settleKind() has just fixed, and
// listeners must find both in place when changed() is emitted.
void ExportsScreenViewModel::refresh()
{
    settleKind();
    follow();
    Q_EMIT changed();
}

void ExportsScreenViewModel::settleKind()
{
    const auto* state = kindsState();
    // Without a list the present choice stays, so a first load or a failure does not discard it.
    if (!state || !state->hasValue())
        return;
    const QList<ExportKind> allowed = allowedKinds();
    std::optional<ExportKind> kind;
    for (const ExportKind& k : allowed) {
        if (m_kind && k.kind == m_kind->kind)
            kind = k;
    }
    // With B chosen and a new list of A and C, the choice falls to A. If B is still allowed, the
    // loop above has taken its new entry, so a changed label or filter takes effect. An empty list
    // leaves no kind.
    if (!kind && !allowed.isEmpty())
        kind = allowed.first();
    m_kind = kind;
}

void ExportsScreenViewModel::follow()
{
    const std::optional<ExportKey> key = previewKey();
    // An unchanged key with a live watch needs nothing, so refreshes for other reasons do not
    // subscribe again. The same key is watched anew if its subscription has ended.
    if (key == m_key && (m_preview.isActive() || !key))
        return;
    m_key = key;
    if (!key) {
        m_preview.reset();
        return;
    }
    // The assignment replaces the watch on the former key. A change of the table only emits
    // changed(), since it cannot alter the key.
    m_preview = m_context.table(*key).watch([this](const AsyncValue<ExportTable>&) { Q_EMIT changed(); });
}

std::optional<ExportKey> ExportsScreenViewModel::previewKey() const
{
    // Requiring Form means that no table is requested while the registers load, have failed or are
    // all forbidden.
    if (!m_kind || state() != State::Form)
        return std::nullopt;
    ExportKey key{.kind = m_kind->kind};
    // Dates and status go into the key only if the register supports them. The fields keep their
    // values, so they apply again when a register that uses them is chosen.
    if (hasDates()) {
        // From 10 March to 1 March gives no key and so no preview; equal values pass.
        if (m_from && m_to && *m_from > *m_to)
            return std::nullopt;
        key.from = m_from;
        key.to = m_to;
    }
    if (hasStatus())
        key.status = m_status;
    return key;
}

ExportsScreenViewModel::State ExportsScreenViewModel::state() const
{
    const auto* state = kindsState();
    // A reload after a change of repository shows as loading too, as a first load does.
    if (!state || state->isLoading())
        return State::Loading;
    if (state->hasError())
        return State::Error;
    return allowedKinds().isEmpty() ? State::Empty : State::Form;
}

QString ExportsScreenViewModel::kindsError() const
{
    const auto* state = kindsState();
    return state && state->hasError() ? describeError(state->error()) : QString();
}

QVariantList ExportsScreenViewModel::kindItems() const
{
    QVariantList out;
    for (const ExportKind& kind : allowedKinds())
        out.append(exportOption(kind.kind, kind.label));
    return out;
}

QString ExportsScreenViewModel::fromLabel() const
{
    // hasDates() has established both the kind and its date label, which the dereferences rely on.
    return hasDates() ? *m_kind->dateLabel + QStringLiteral(" from") : QString();
}

QVariant ExportsScreenViewModel::fromDate() const
{
    return variantOf(m_from);
}

QVariant ExportsScreenViewModel::toDate() const
{
    return variantOf(m_to);
}

QString ExportsScreenViewModel::toError() const
{
    return m_from && m_to && *m_from > *m_to ? ExportsScreenText::beforeFrom : QString();
}

QVariantList ExportsScreenViewModel::statusItems() const
{
    // These keys are also the ones that chooseStatus() accepts and that previewKey() puts into the
    // key.
    return {exportOption(kAll, QStringLiteral("All")), exportOption(QStringLiteral("posted"), QStringLiteral("Posted")),
            exportOption(QStringLiteral("draft"), QStringLiteral("Drafts")), exportOption(QStringLiteral("voided"), QStringLiteral("Voided / refunded"))};
}

ExportsScreenViewModel::State ExportsScreenViewModel::previewState() const
{
    const auto* state = previewValue();
    // No state means that no key is followed, for instance while the dates are the wrong way
    // round.
    if (!state)
        return State::NoPreview;
    if (state->isLoading())
        return State::Loading;
    if (state->hasError())
        return State::Error;
    return State::Table;
}

QString ExportsScreenViewModel::previewError() const
{
    const auto* state = previewValue();
    return state && state->hasError() ? describeError(state->error()) : QString();
}

QString ExportsScreenViewModel::tableTitle() const
{
    const ExportTable* table = shownTable();
    return table ? table->title : QString();
}

QString ExportsScreenViewModel::rowsSubtitle() const
{
    const ExportTable* table = shownTable();
    if (!table)
        return QString();
    const qsizetype n = table->rows.size();
    // The note appears from 31 rows on, and exactly 30 rows show none. The number in the text is
    // written out, so it has to change together with previewRows.
    return Fmt::count(double(n)) + QStringLiteral(" rows") + (n > ExportsScreenText::previewRows ? QStringLiteral(" · first 30 shown") : QString());
}

bool ExportsScreenViewModel::tableHasRows() const
{
    const ExportTable* table = shownTable();
    return table && !table->rows.isEmpty();
}

QVariantList ExportsScreenViewModel::columns() const
{
    QVariantList out;
    const ExportTable* table = shownTable();
    if (!table)
        return out;
    for (const ExportColumn& column : table->columns) {
        const bool numeric = column.type == ExportColumnType::number || column.type == ExportColumnType::money;
        out.append(QVariantMap{{QStringLiteral("title"), column.title}, {QStringLiteral("numeric"), numeric}});
    }
    return out;
}

QVariantList ExportsScreenViewModel::previewRows() const
{
    QVariantList out;
    const ExportTable* shown = shownTable();
    if (!shown)
        return out;
    const ExportTable& table = *shown;
    for (qsizetype r = 0; r < table.rows.size() && r < ExportsScreenText::previewRows; ++r) {
        const ExportRow& row = table.rows.at(r);
        QStringList cells;
        // Goes by the columns and not by the row, so a short row is filled with empty cells and
        // surplus cells are dropped. Each list thus lines up with columns().
        for (qsizetype c = 0; c < table.columns.size(); ++c)
            cells << show(c < row.size() ? row.at(c) : ExportCell(), table.columns.at(c).type);
        out.append(cells);
    }
    return out;
}

QString ExportsScreenViewModel::show(const ExportCell& value, const QString& type)
{
    // The column type matters only for numbers; other cells are shown by the kind of value they
    // hold.
    const bool money = type == ExportColumnType::money;
    struct Visitor {
        bool money;
        QString operator()(std::monostate) const { return QString(); }
        QString operator()(const QString& s) const { return s; }
        // Whole amounts are formatted as integers, without a detour through double that could lose
        // digits: 1250 shows as "1,250.00" in a money column and "1,250" in a number column.
        QString operator()(qint64 v) const { return money ? english().toString(v) + QStringLiteral(".00") : english().toString(v); }
        QString operator()(double v) const { return money ? moneyPattern(v) : numberPattern(v); }
        QString operator()(bool v) const { return v ? QStringLiteral("Yes") : QStringLiteral("No"); }
        QString operator()(const QDateTime& d) const { return Fmt::date(d); }
        QString operator()(const ExportJsonValue& j) const { return QString::fromStdString(j.value.dump()); }
    };
    return std::visit(Visitor{money}, value);
}

QString ExportsScreenViewModel::subtitleFor(const ExportKind& kind, const std::optional<QDateTime>& from, const std::optional<QDateTime>& to,
                                            const QString& status)
{
    QString out;
    // A single bound is completed in words: only From gives "<from> to today", only To gives
    // "start to <to>". A register without a date label reads "all dates" even if dates are set.
    if (!kind.dateLabel || (!from && !to))
        out = QStringLiteral("all dates");
    else
        out = (from ? exportDay(*from) : QStringLiteral("start")) + QStringLiteral(" to ") + (to ? exportDay(*to) : QStringLiteral("today"));
    if (kind.hasStatus() && status != kAll)
        out += QStringLiteral(" · ") + status;
    return out;
}

QString ExportsScreenViewModel::subtitle() const
{
    return m_kind ? subtitleFor(*m_kind, m_from, m_to, m_status) : QString();
}

QString ExportsScreenViewModel::churchName() const
{
    const std::optional<Me> me = m_context.isComplete() ? m_context.me() : std::nullopt;
    // A fixed name stands in while the context is incomplete or no user is known.
    return me ? me->church.name : QStringLiteral("Solvendara");
}

void ExportsScreenViewModel::chooseKind(const QString& key)
{
    // A key that is not among the allowed registers changes nothing and emits nothing.
    for (const ExportKind& kind : allowedKinds()) {
        if (kind.kind == key) {
            m_kind = kind;
            refresh();
            return;
        }
    }
}

void ExportsScreenViewModel::setFrom(const QVariant& date)
{
    // Dates in the wrong order are stored all the same; refresh() then drops the preview until one
    // of them is changed.
    m_from = dateOf(date);
    refresh();
}

void ExportsScreenViewModel::setTo(const QVariant& date)
{
    m_to = dateOf(date);
    refresh();
}

QDateTime ExportsScreenViewModel::pickerStart(bool from) const
{
    const std::optional<QDateTime>& date = from ? m_from : m_to;
    // A set date is returned as it is. Without a date and without a complete context there is no
    // clock to ask, so the result is an invalid date-time.
    if (date || !m_context.isComplete())
        return date.value_or(QDateTime());
    return QDateTime(m_context.clock->today(), QTime(0, 0));
}

void ExportsScreenViewModel::thisMonth()
{
    if (!m_context.isComplete())
        return;
    const QDateTime now = m_context.clock->now();
    // On 14 May this gives 1 May at midnight up to the present moment. To keeps its time of day,
    // so on the first of the month it still does not precede From.
    m_from = QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
    m_to = now;
    refresh();
}

void ExportsScreenViewModel::thisYear()
{
    if (!m_context.isComplete())
        return;
    const QDateTime now = m_context.clock->now();
    m_from = QDateTime(QDate(now.date().year(), 1, 1), QTime(0, 0));
    m_to = now;
    refresh();
}

void ExportsScreenViewModel::allDates()
{
    m_from.reset();
    m_to.reset();
    refresh();
}

void ExportsScreenViewModel::chooseStatus(const QString& key)
{
    // Unknown keys are ignored, so m_status stays one of the listed ones.
    for (const QVariant& v : statusItems()) {
        if (v.toMap().value(QStringLiteral("key")).toString() == key) {
            m_status = key;
            refresh();
            return;
        }
    }
}

void ExportsScreenViewModel::retryKinds()
{
    // The watch set in start() brings the new state back through refresh().
    if (m_context.isComplete())
        m_context.kinds->invalidate();
}

void ExportsScreenViewModel::retryPreview()
{
    if (m_context.isComplete() && m_key)
        m_context.table(*m_key).invalidate();
}

void ExportsScreenViewModel::download(FileType type, bool share)
{
    // This also guarantees the table that is dereferenced below, since canDownload() needs a
    // settled table with rows.
    if (!canDownload())
        return;
    const QString extension = type == FileType::Xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv");
    const ExportTable table = *shownTable();  // shares the rows, copies nothing
    const QString fileName = table.kind + u'-' + exportDay(m_context.clock->now()) + u'.' + extension;
    // Set before the task starts, so a second call returns at once while the file is being
    // written.
    m_busy = true;
    Q_EMIT changed();
    // The church name, subtitle and table are taken now, so filters changed while the file is
    // written do not affect it.
    runGuarded(
        this,
        [table, extension, share, church = churchName(), subtitle = subtitle(), fileName, clock = m_context.clock, desktop = m_context.desktop] {
            // deliver() takes its arguments by value, so its coroutine frame owns them after this
            // lambda has returned.
            return deliver(table, extension, share, church, subtitle, fileName, clock, desktop);
        },
        [this](std::optional<QString> saved) {
            if (saved && m_context.toaster)
                m_context.toaster->show(*saved);
        },
        [this](const QString& error) {
            if (m_context.toaster)
                m_context.toaster->show(error, true);
        },
        [this] {
            // The only place that ends the busy state, so downloads stay blocked until this
            // callback runs.
            m_busy = false;
            Q_EMIT changed();
        });
}
