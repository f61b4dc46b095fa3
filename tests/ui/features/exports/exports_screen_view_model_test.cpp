// The export screen over a repository whose answers the test gives: which registers it
// offers, what each filter fetches, the preview, the information line and the files.
#include "data/providers/providers_fixture.h"

#include "ui/widgets/dialogs.h"
#include "ui/widgets/toaster.h"
#include "data/exports/export_writers.h"
#include "ui/features/exports/exports_screen_view_model.h"
#include "ui/features/shared/crud/desktop.h"

#include "support/fixed_clock.h"
#include "support/recording_desktop.h"
#include "support/temp_dir.h"
#include "support/local_day.h"

#include <QFile>
#include <QTest>

namespace {

// Without a date label a register has no date filter; otherwise the label names its From and To
// fields.
ExportKind kind(const char* key, const char* label, std::optional<QString> dateLabel = std::nullopt, bool allowed = true)
{
    return ExportKind{.kind = QString::fromLatin1(key), .label = QString::fromLatin1(label), .dateLabel = std::move(dateLabel), .allowed = allowed};
}

// One register of each sort the tests need: dated, not allowed, and without dates. Groups is at
// index 3, which a test below relies on.
const QList<ExportKind> kRegisters{kind("members", "Members", QStringLiteral("Joined")), kind("contributions", "Contributions", QStringLiteral("Date")),
                                   kind("follow-ups", "Follow-ups", std::nullopt, false), kind("groups", "Groups")};

// The same arguments give the same table, so a written file can be compared with a table built
// afresh. Row 2, for example, is APP-2 with 1502. The title stays the same for other kinds.
ExportTable tableOf(const QString& kind, int rows)
{
    ExportTable table{.kind = kind, .title = QStringLiteral("Contributions"),
                      .columns = {{QStringLiteral("Number"), ExportColumnType::text}, {QStringLiteral("Amount"), ExportColumnType::money}}};
    for (int i = 0; i < rows; ++i)
        table.rows.append(ExportRow{QStringLiteral("APP-%1").arg(i), 1500.0 + i});
    return table;
}

// Joins the export screen to the providers of the base fixture, a recording desktop and a fixed
// clock. Tests change the members below to decide what the next fetch returns.
class ExportsScreenTest : public ProvidersTest {
protected:
    ExportsScreenTest()
    {
        // Both answers read the members when they are called, so a change to kinds or rows takes
        // effect at the next fetch.
        fake->exportKindsCalls.answer = [this] { return kinds; };
        fake->exportTableCalls.answer = [this](const QString& key, const ExportFilter&) { return tableOf(key, rows); };
    }

    // The context points back into this fixture, so a view model made from it must be gone before
    // the fixture is.
    ExportsContext context()
    {
        ExportsContext s;
        s.kinds = &data->exportKindsProvider;
        // Returns a reference to the provider for exactly this register and filter; another key
        // leads to another provider.
        s.table = [this](const ExportKey& key) -> AsyncProvider<ExportTable>& { return data->exportProvider(key); };
        s.me = [this] { return me; };
        s.toaster = &toaster;
        s.desktop = desktop;
        s.clock = clock;
        return s;
    }

    // Answers still on their way land before the fake fails what is left.
    void TearDown() override
    {
        QTest::qWait(20);
        ProvidersTest::TearDown();
    }

    // A screen with its registers loaded.
    std::unique_ptr<ExportsScreenViewModel> screen()
    {
        // Waits until the list of registers has arrived or failed. The preview may still be
        // loading; settle() waits for that.
        auto vm = std::make_unique<ExportsScreenViewModel>(context());
        EXPECT_TRUE(QTest::qWaitFor([&] { return vm->state() != ExportsScreenViewModel::State::Loading; }, 5000));
        return vm;
    }

    // NoPreview also ends the wait, so this does not hang on a screen that has nothing to fetch.
    void settle(const ExportsScreenViewModel& vm) { EXPECT_TRUE(QTest::qWaitFor([&] { return vm.previewState() != ExportsScreenViewModel::State::Loading; }, 5000)); }

    int fetches() const { return fake->exportTableCalls.calls(); }
    // The recorded arguments are the register's key first and its filter second.
    const ExportFilter& lastFilter() const { return std::get<1>(fake->exportTableCalls.lastArgs()); }
    QString lastKind() const { return std::get<0>(fake->exportTableCalls.lastArgs()); }

    // A copy, so a test can refuse registers without affecting the tests after it.
    QList<ExportKind> kinds = kRegisters;
    int rows = 3;
    std::optional<Me> me;
    Toaster toaster;
    std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
    // 5 March 2026, 14:07. The date chips, the picker's start and the suggested file names are
    // worked out from this moment.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(2026, 3, 5, 14, 7);
    QTemporaryDir dir;
};

TEST_F(ExportsScreenTest, ARoleThatMayReadNoListSeesOnlyThatItCannot)
{
    // With no register allowed there is nothing to choose, so no table may be fetched either.
    for (ExportKind& k : kinds)
        k.allowed = false;
    auto vm = screen();
    EXPECT_EQ(vm->state(), ExportsScreenViewModel::State::Empty);
    EXPECT_EQ(vm->previewState(), ExportsScreenViewModel::State::NoPreview);
    EXPECT_EQ(fetches(), 0);
}

TEST_F(ExportsScreenTest, AFailedListOfRegistersIsShownAndRetried)
{
    // Without an answer the calls stay open, which lets the test see the loading state and end
    // each call itself.
    fake->exportKindsCalls.answer = nullptr;
    auto vm = std::make_unique<ExportsScreenViewModel>(context());
    EXPECT_EQ(vm->state(), ExportsScreenViewModel::State::Loading);
    fake->exportKindsCalls.failNext(QStringLiteral("The church server is down."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return vm->state() == ExportsScreenViewModel::State::Error; }, 5000));
    EXPECT_EQ(vm->kindsError(), QStringLiteral("The church server is down."));
    vm->retryKinds();
    // The second call has to exist before it can be released.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake->exportKindsCalls.calls() == 2; }, 5000));
    // Calls are counted from 0, so 1 is the one made by the retry.
    fake->exportKindsCalls.release(1, kinds);
    EXPECT_TRUE(QTest::qWaitFor([&] { return vm->state() == ExportsScreenViewModel::State::Form; }, 5000));
}

TEST_F(ExportsScreenTest, OffersTheAllowedRegistersAndFallsBackToTheFirst)
{
    auto vm = screen();
    EXPECT_EQ(vm->state(), ExportsScreenViewModel::State::Form);
    QStringList labels;
    for (const QVariant& v : vm->kindItems())
        labels << v.toMap().value(QStringLiteral("label")).toString();
    // Follow-ups is missing because it is not allowed; the others keep their order.
    EXPECT_EQ(labels, (QStringList{"Members", "Contributions", "Groups"}));
    EXPECT_EQ(vm->currentKindKey(), QStringLiteral("members"));
    // The register's own date label, "Joined", begins the name of the field.
    EXPECT_EQ(vm->fromLabel(), QStringLiteral("Joined from"));
    EXPECT_FALSE(vm->hasStatus());
    settle(*vm);
    EXPECT_EQ(lastKind(), QStringLiteral("members"));

    vm->chooseKind(QStringLiteral("groups"));
    EXPECT_EQ(vm->currentKindKey(), QStringLiteral("groups"));
    // The next list no longer allows groups: the first allowed register takes its place.
    kinds[3].allowed = false;
    // Makes the provider read the registers again, which is how the screen learns of the change.
    version.bump();
    EXPECT_TRUE(QTest::qWaitFor([&] { return vm->currentKindKey() == QLatin1String("members"); }, 5000));
}

TEST_F(ExportsScreenTest, AKindWithoutDatesIgnoresTheFiltersLeftFromAnother)
{
    auto vm = screen();
    vm->chooseKind(QStringLiteral("contributions"));
    vm->chooseStatus(QStringLiteral("posted"));
    // From lies after To, 10 March against 1 March. The error is shown at the To field.
    vm->setFrom(day(2026, 3, 10));
    vm->setTo(day(2026, 3, 1));
    EXPECT_EQ(vm->toError(), QStringLiteral("Before the From date"));
    EXPECT_EQ(vm->previewState(), ExportsScreenViewModel::State::NoPreview);
    // Without a key there is nothing to ask for; this is what holds the fetch back.
    EXPECT_FALSE(vm->previewKey().has_value());
    const int before = fetches();
    // Gives a fetch that had only been scheduled time to show up in the count.
    QTest::qWait(10);
    EXPECT_EQ(fetches(), before) << "nothing is fetched while the dates are the wrong way round";

    // Groups has neither dates nor a status. The reversed dates are still set, yet they must not
    // block its preview.
    vm->chooseKind(QStringLiteral("groups"));
    EXPECT_FALSE(vm->hasDates());
    EXPECT_FALSE(vm->hasStatus());
    settle(*vm);
    EXPECT_EQ(vm->previewState(), ExportsScreenViewModel::State::Table);
    EXPECT_EQ(lastKind(), QStringLiteral("groups"));
    EXPECT_FALSE(lastFilter().from || lastFilter().to || lastFilter().status) << "no leftover filter is sent";
    EXPECT_EQ(vm->subtitle(), QStringLiteral("all dates"));
}

TEST_F(ExportsScreenTest, TheDateChipsSetTheRange)
{
    auto vm = screen();
    vm->chooseKind(QStringLiteral("contributions"));
    vm->thisMonth();
    EXPECT_EQ(vm->fromDate().toDateTime(), day(2026, 3, 1));
    // The range ends at the present moment, not at the end of the day or the month.
    EXPECT_EQ(vm->toDate().toDateTime(), clock->now());
    settle(*vm);
    EXPECT_EQ(lastFilter().from, day(2026, 3, 1));
    EXPECT_EQ(lastFilter().to, clock->now());
    EXPECT_EQ(vm->subtitle(), QStringLiteral("2026-03-01 to 2026-03-05"));

    vm->thisYear();
    EXPECT_EQ(vm->fromDate().toDateTime(), day(2026, 1, 1));
    vm->allDates();
    EXPECT_TRUE(vm->fromDate().isNull());
    EXPECT_TRUE(vm->toDate().isNull());
    // The argument true asks for the From field.
    EXPECT_EQ(vm->pickerStart(true), day(2026, 3, 5)) << "an empty field opens the picker on today";
    // The time of 9:30 is dropped, so a range starts with the whole of the chosen day.
    vm->setFrom(day(2026, 2, 14, 9, 30));
    EXPECT_EQ(vm->fromDate().toDateTime(), day(2026, 2, 14)) << "a picked date is the day";
    EXPECT_EQ(vm->pickerStart(true), day(2026, 2, 14));
}

TEST_F(ExportsScreenTest, TheStatusIsSentAndNamedInTheInformationLine)
{
    auto vm = screen();
    vm->chooseKind(QStringLiteral("contributions"));
    vm->chooseStatus(QStringLiteral("draft"));
    settle(*vm);
    EXPECT_EQ(lastFilter().status, QStringLiteral("draft"));
    EXPECT_EQ(vm->subtitle(), QStringLiteral("all dates · draft"));
    // An unknown status is ignored and the earlier choice stays.
    vm->chooseStatus(QStringLiteral("nonsense"));
    EXPECT_EQ(vm->status(), QStringLiteral("draft"));

    // The information line is also checked through the static function, which takes its filters
    // directly and needs no screen.
    const ExportKind giving = kind("contributions", "Contributions", QStringLiteral("Date"));
    const ExportKind groups = kind("groups", "Groups");
    struct Case {
        ExportKind kind;
        std::optional<QDateTime> from, to;
        QString status, subtitle;
    };
    // An open end reads "today" and an open start reads "start". The status "all" adds nothing,
    // times of day are left out, and a register without dates drops both the range and the status.
    const QList<Case> cases{
        {giving, day(2026, 1, 1), std::nullopt, QStringLiteral("all"), QStringLiteral("2026-01-01 to today")},
        {giving, std::nullopt, day(2026, 2, 28, 23, 59), QStringLiteral("posted"), QStringLiteral("start to 2026-02-28 · posted")},
        {giving, day(2026, 3, 1), day(2026, 3, 5, 14, 7), QStringLiteral("draft"), QStringLiteral("2026-03-01 to 2026-03-05 · draft")},
        {groups, day(2026, 3, 1), day(2026, 3, 5), QStringLiteral("voided"), QStringLiteral("all dates")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportsScreenViewModel::subtitleFor(c.kind, c.from, c.to, c.status), c.subtitle);
}

TEST_F(ExportsScreenTest, ThePreviewShowsThirtyRows)
{
    struct Case {
        int rows;
        QString subtitle;
        bool canDownload;
    };
    // One row over the limit, exactly on it, and none. Only the first mentions a cut, and an empty
    // table cannot be downloaded.
    for (const Case& c : {Case{31, QStringLiteral("31 rows · first 30 shown"), true}, Case{30, QStringLiteral("30 rows"), true},
                          Case{0, QStringLiteral("0 rows"), false}}) {
        // Has to be set before the bump, because the answer reads it at the time of the fetch.
        rows = c.rows;
        version.bump();  // a fresh fetch for the new table
        auto vm = screen();
        settle(*vm);
        EXPECT_EQ(vm->rowsSubtitle(), c.subtitle);
        EXPECT_EQ(vm->previewRows().size(), std::min(c.rows, 30));
        EXPECT_EQ(vm->tableHasRows(), c.rows > 0);
        EXPECT_EQ(vm->canDownload(), c.canDownload);
    }
}

// A member or a gift saved elsewhere bumps no data version (those forms refresh only their
// own lists), so a table kept from an earlier visit would miss it: each visit reads afresh.
TEST_F(ExportsScreenTest, EachVisitReadsTheRegisterAfresh)
{
    auto first = screen();
    settle(*first);
    ASSERT_EQ(first->rowsSubtitle(), QStringLiteral("3 rows"));
    // The first screen has to be gone before the second visit. While it watched the table, the
    // provider would stay alive and its old three rows could be used again.
    first.reset();
    turn();
    turn();

    rows = 4;  // a member added meanwhile, with no bump
    auto again = screen();
    settle(*again);
    EXPECT_EQ(again->rowsSubtitle(), QStringLiteral("4 rows"));
    // Only the table of the second screen is left.
    EXPECT_EQ(data->exportProvider.size(), 1) << "a table nobody watches is let go of";

    // While the screen shows it, a change of the repository reads it again.
    const int before = fetches();
    rows = 5;
    version.bump();
    // Waits for the fetch itself first. Settling straight after the bump could return while the
    // old table was still shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fetches() == before + 1; }, 5000));
    settle(*again);
    EXPECT_EQ(again->rowsSubtitle(), QStringLiteral("5 rows"));
}

TEST_F(ExportsScreenTest, SavesOrSharesTheWholeList)
{
    ASSERT_TRUE(dir.isValid());
    me = Me{};
    me->church.name = QStringLiteral("Grace Chapel");
    // More than the 30 rows of the preview, so a file written from the preview would come out
    // short.
    rows = 40;
    auto vm = screen();
    vm->chooseKind(QStringLiteral("contributions"));
    settle(*vm);

    // Cancelled: nothing is said.
    vm->download(ExportsScreenViewModel::FileType::Xlsx, false);
    // Checked right after the call: the screen is busy before the dialog has ended, and a second
    // download cannot start meanwhile.
    EXPECT_TRUE(vm->busy());
    EXPECT_FALSE(vm->canDownload());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !vm->busy(); }, 5000));
    // Made of the register's key, the fixed clock's day and the file type. It is recorded even
    // though the dialog was cancelled.
    EXPECT_EQ(desktop->suggestedNames, QStringList{"contributions-2026-03-05.xlsx"});
    EXPECT_EQ(toaster.serial(), 0);

    // From here on the save dialog returns this path. Its name differs from the one suggested, so
    // the toast shows which of the two it uses.
    desktop->savePath = dir.filePath(QStringLiteral("giving.csv"));
    vm->download(ExportsScreenViewModel::FileType::Csv, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !vm->busy(); }, 5000));
    EXPECT_EQ(toaster.message(), QStringLiteral("giving.csv saved")) << "the file written, not the name suggested";
    QFile csv(*desktop->savePath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Compares the file byte for byte with the export of a table built afresh.
    EXPECT_EQ(csv.readAll(), exportToCsv(tableOf(QStringLiteral("contributions"), 40))) << "every row, not the preview's 30";

    desktop->shareChoice = ShareChoice::cancelled;
    // The second argument chooses sharing instead of saving. A cancelled share must release the
    // buttons as well.
    vm->download(ExportsScreenViewModel::FileType::Xlsx, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !vm->busy(); }, 5000));
    EXPECT_EQ(desktop->shareTitles, QStringList{"contributions-2026-03-05.xlsx"});

    // A place that cannot be written is an error toast, and the buttons come back.
    desktop->savePath = dir.filePath(QStringLiteral("missing/folder/x.xlsx"));
    // The folder in this path does not exist, so the write fails after the dialog has succeeded.
    vm->download(ExportsScreenViewModel::FileType::Xlsx, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !vm->busy(); }, 5000));
    EXPECT_TRUE(toaster.error());
    EXPECT_TRUE(vm->canDownload());
}

// Through the window's own save dialog: however it ends, the buttons come back.
TEST_F(ExportsScreenTest, ASaveDialogCancelledOrNotShownGivesTheButtonsBack)
{
    // Declared before the view model, so that it is destroyed after it; the desktop keeps a
    // pointer to it.
    Dialogs dialogs;
    ExportsContext withDialogs = context();
    // Takes the place of the recording desktop, so the request goes through the real dialog queue
    // and the test plays the window that answers it.
    withDialogs.desktop = std::make_shared<SystemDesktop>(&dialogs);
    auto vm = std::make_unique<ExportsScreenViewModel>(withDialogs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm->state() == ExportsScreenViewModel::State::Form; }, 5000));
    settle(*vm);

    struct Case {
        const char* name;
        // What the window does with the open request: answer it without a file, or report that it
        // could not be shown.
        std::function<void(DialogRequest&)> host;
        QString toast;
    };
    const Case cases[] = {
        {"cancelled", [](DialogRequest& r) { r.answer(QVariant()); }, QString()},
        {"not shown", [](DialogRequest& r) { r.fail(); }, QStringLiteral("The file dialog could not be opened.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The toaster is shared by both cases, so the silent one is checked by an unchanged serial
        // number.
        const int toasts = toaster.serial();
        vm->download(ExportsScreenViewModel::FileType::Xlsx, false);
        // An assertion, because the lines below use the request and would otherwise follow a null
        // pointer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.current() != nullptr; }, 5000));
        EXPECT_EQ(dialogs.current()->fileName(), QStringLiteral("members-2026-03-05.xlsx"));
        // The buttons stay off for as long as the dialog is open.
        EXPECT_FALSE(vm->canDownload());
        c.host(*dialogs.current());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !vm->busy(); }, 5000));
        EXPECT_TRUE(vm->canDownload());
        if (c.toast.isEmpty()) {
            EXPECT_EQ(toaster.serial(), toasts);
        } else {
            EXPECT_EQ(toaster.message(), c.toast);
            EXPECT_TRUE(toaster.error());
        }
    }
}

// Needs no fixture, since the text depends only on the value and the column type.
TEST(ExportCellText, FollowsTheColumnType)
{
    struct Case {
        ExportCell value;
        QString type, text;
    };
    // Money keeps two decimals even for whole numbers, while a number has at most two and drops
    // trailing zeros: 1234.567 gives 1,234.57 and 2.0 gives 2. -0.001 rounds to zero and must not
    // keep its minus sign. An empty cell shows nothing, and quotes in a text are shown as they
    // are.
    const QList<Case> cases{
        {std::monostate{}, ExportColumnType::text, QString()},
        {true, ExportColumnType::yesno, QStringLiteral("Yes")},
        {false, ExportColumnType::yesno, QStringLiteral("No")},
        {QDateTime(QDate(2026, 3, 5), QTime(14, 7)), ExportColumnType::date, QStringLiteral("5 Mar 2026")},
        {1234.5, ExportColumnType::money, QStringLiteral("1,234.50")},
        {qint64(1500), ExportColumnType::money, QStringLiteral("1,500.00")},
        {1234.5, ExportColumnType::number, QStringLiteral("1,234.5")},
        {1234.567, ExportColumnType::number, QStringLiteral("1,234.57")},
        {2.0, ExportColumnType::number, QStringLiteral("2")},
        {qint64(1234567), ExportColumnType::number, QStringLiteral("1,234,567")},
        {-0.001, ExportColumnType::number, QStringLiteral("0")},
        {QStringLiteral("Hope, \"Grace\""), ExportColumnType::text, QStringLiteral("Hope, \"Grace\"")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportsScreenViewModel::show(c.value, c.type), c.text) << c.text.toStdString();
}

}  // namespace
