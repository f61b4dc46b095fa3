// The import screen over the demo church and the church server: what a chosen file shows,
// the filter chips, the bottom bar, and what an import leaves behind when it works, fails
// half-way or is partly left unanswered.
#include "ui/features/data/screen_scope_fixture.h"

#include "ui/app/contexts/data_contexts.h"

#include "data/import/import_test_kit.h"
#include "ui/features/data/import_screen_view_model.h"
#include "ui/features/shared/crud/file_actions.h"

#include "large_workbooks.h"
#include "support/test_church_routes.h"
#include "support/test_church_routes_import.h"
#include "support/variant_rows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThreadPool>
#include <QTimer>
#include <QColor>
#include <QUrl>
#include <QVariantMap>

namespace {

// A member sheet of `count` rows that the demo church takes; `bad` rows (from the end) lack
// a last name.
QByteArray memberSheet(int count, int bad = 0)
{
    // The headers take sheet row 1, so the person with index i stands on row i + 2, and that is
    // the number the screen shows.
    QList<QList<TestCell>> rows{{text("First Name"), text("Last Name"), text("Gender"), text("Date of Birth"), text("Marital Status")}};
    for (int i = 0; i < count; ++i) {
        // With count 3 and bad 1 only i = 2 is broken, which is sheet row 4.
        const bool broken = i >= count - bad;
        rows.append({QStringLiteral("Person%1").arg(i), broken ? TestCell() : TestCell(text("Importer")), text("F"), text("1990-01-01"), text("single")});
    }
    return workbook(rows);
}

// `count` gifts, one receipt each; `refused` of them (from the end) name a fund nobody has.
QByteArray giftSheet(int count, int refused)
{
    // Each amount differs, from 100 upwards. With 12 gifts and 2 refused, the rows with i = 10 and
    // i = 11 name the unknown fund.
    QList<QList<TestCell>> rows{{text("Date"), text("Payment Method"), text("Fund"), text("Amount"), text("Giver Name")}};
    for (int i = 0; i < count; ++i)
        rows.append({text("2026-03-01"), text("CASH"), i >= count - refused ? text("NO SUCH FUND") : text("TITHE"), double(100 + i), text("Walk In")});
    return workbook(rows);
}

QString selectedChip(const ImportScreenViewModel& vm)
{
    for (const QVariant& v : vm.chips()) {
        if (v.toMap().value(QStringLiteral("selected")).toBool())
            return v.toMap().value(QStringLiteral("label")).toString();
    }
    return QStringLiteral("<none>");
}

// Drives an import screen built from the scope's own context. Checking and importing both finish
// on the event loop, so the helpers start the work and wait until the screen is no longer busy.
class ImportScreenTest : public ScreenScopeTest {
protected:
    std::unique_ptr<ImportScreenViewModel> screen(ImportKind kind)
    {
        return std::make_unique<ImportScreenViewModel>(dataContextOf(*scope), kind);
    }

    // Writes the bytes into the test's temporary directory. The file is flushed and closed when f
    // goes out of scope on return, so the screen finds it complete.
    QUrl file(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return QUrl::fromLocalFile(f.fileName());
    }

    void check(ImportScreenViewModel& vm, const QUrl& url)
    {
        vm.checkFile(url);
        waitFor([&] { return !vm.busy(); });
    }

    // The busy check right after the call matters: if the import had not started, the wait would
    // end at once and the test would look at the old state.
    void importReady(ImportScreenViewModel& vm)
    {
        vm.importReady();
        EXPECT_TRUE(vm.busy());
        waitFor([&] { return !vm.busy(); });
    }
};

TEST_F(ImportScreenTest, TitlesAndHelpFollowTheKind)
{
    auto members = screen(ImportKind::members);
    EXPECT_EQ(members->title(), QStringLiteral("Import members"));
    EXPECT_TRUE(members->helpText().endsWith(QStringLiteral("from the template's \"Allowed values\" sheet.")));
    // A name that is no known kind falls back to contributions, and the title and help change with
    // it on the same screen.
    members->setKindName(QStringLiteral("somethingelse"));
    EXPECT_EQ(members->title(), QStringLiteral("Import contributions"));
    EXPECT_TRUE(members->helpText().startsWith(QStringLiteral("One gift per row.")));
    EXPECT_EQ(members->state(), ImportScreenViewModel::State::Empty);
    EXPECT_FALSE(members->showImportBar());
}

TEST_F(ImportScreenTest, ACheckedFileOpensOnItsErrorsAndKeepsItsRowsWhenTheDialogIsCancelled)
{
    signInDemo();
    auto vm = screen(ImportKind::members);
    const QUrl clean = file(QStringLiteral("clean.xlsx"), memberSheet(1));
    vm->checkFile(clean);
    // checkFile returns before the file is read, so the busy text and the loading state can be
    // seen here, ahead of the wait.
    EXPECT_EQ(vm->busyText(), QStringLiteral("Checking clean.xlsx…"));
    EXPECT_EQ(vm->state(), ImportScreenViewModel::State::Loading);
    waitFor([&] { return !vm->busy(); });
    EXPECT_EQ(vm->state(), ImportScreenViewModel::State::Data);
    EXPECT_EQ(vm->fileName(), QStringLiteral("clean.xlsx"));
    EXPECT_EQ(vm->error(), QString());
    // Without errors there is nothing to point at, so the screen opens on all rows.
    EXPECT_EQ(selectedChip(*vm), QStringLiteral("All 1"));
    EXPECT_EQ(vm->countsLine(), QStringLiteral("1 ready · 0 duplicates · 0 errors — nothing saved yet"));
    EXPECT_EQ(vm->importLabel(), QStringLiteral("Import 1 member"));
    EXPECT_TRUE(vm->canImport());
    const QVariantMap entry = vm->entries().first().toMap();
    // The first person is #2, as the label follows the sheet and the headers are row 1.
    EXPECT_EQ(entry.value(QStringLiteral("label")).toString(), QStringLiteral("#2"));
    EXPECT_EQ(entry.value(QStringLiteral("badge")).toString(), QStringLiteral("Ready"));
    EXPECT_EQ(entry.value(QStringLiteral("color")).value<QColor>(), QColor::fromRgba(0xFF2364AA));

    // A cancelled dialog hands over no file.
    vm->checkFile(QUrl());
    EXPECT_FALSE(vm->busy());
    // The row of clean.xlsx is still there, so an empty address neither clears the screen nor
    // starts a check.
    EXPECT_EQ(vm->rows()->size(), 1);

    check(*vm, file(QStringLiteral("mixed.xlsx"), memberSheet(3, 1)));
    // There is no chip for duplicates, since a chip with no rows behind it is left out.
    EXPECT_EQ(valuesOf(vm->chips(), "label"), (QStringList{"All 3", "Ready 2", "Error 1"}));
    // One bad row is enough for the screen to open on the errors instead of on all rows.
    EXPECT_EQ(selectedChip(*vm), QStringLiteral("Error 1"));
    ASSERT_EQ(vm->entries().size(), 1);
    const QVariantMap error = vm->entries().first().toMap();
    EXPECT_EQ(error.value(QStringLiteral("label")).toString(), QStringLiteral("#4"));
    EXPECT_FALSE(error.value(QStringLiteral("subtitle")).toString().isEmpty()) << "the message says what is wrong";
    EXPECT_EQ(error.value(QStringLiteral("color")).value<QColor>(), QColor::fromRgba(0xFFEF5B5B));

    vm->chooseFilter(ImportScreenViewModel::Filter::AllRows);
    EXPECT_EQ(vm->entries().size(), 3);
    vm->chooseFilter(ImportScreenViewModel::Filter::ReadyRows);
    vm->chooseFilter(ImportScreenViewModel::Filter::ReadyRows);  // choosing it again keeps it on
    EXPECT_EQ(selectedChip(*vm), QStringLiteral("Ready 2"));
    // The broken row #4 is filtered out and the other two keep their sheet numbers.
    EXPECT_EQ(valuesOf(vm->entries(), "label"), (QStringList{"#2", "#3"}));
    EXPECT_EQ(vm->importLabel(), QStringLiteral("Import 2 members"));
}

TEST_F(ImportScreenTest, FilesThatGiveNoRowsShowWhyAndNoRows)
{
    signInDemo();
    struct Case {
        const char* name;
        QByteArray bytes;
        QString error;
    };
    // Where the expected text is empty, any message will do; the case then only asks that one is
    // shown.
    const QList<Case> cases{
        {"headers only", workbook({{text("First Name"), text("Last Name"), text("Gender"), text("Date of Birth"), text("Marital Status")}}),
         ImportScreenText::headersOnly},
        {"not a workbook", QByteArray("first,last\nAnn,Ode\n"), ImportText::unreadableWorkbook},
        {"missing columns", workbook({{text("First Name")}, {text("Ann")}}), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto vm = screen(ImportKind::members);
        check(*vm, file(QStringLiteral("case.xlsx"), c.bytes));
        EXPECT_EQ(vm->state(), ImportScreenViewModel::State::Error);
        EXPECT_FALSE(vm->showImportBar());
        EXPECT_FALSE(vm->error().isEmpty());
        if (!c.error.isEmpty()) {
            EXPECT_EQ(vm->error(), c.error);
        }
    }
}

TEST_F(ImportScreenTest, AFileOverTheReadersLimitIsRefusedUnread)
{
    signInDemo();
    QFile big(path(QStringLiteral("big.xlsx")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // This is 52,428,801 bytes, one more than 50 MiB.
    ASSERT_TRUE(big.resize(50LL * 1024 * 1024 + 1));  // sparse: nothing is written
    big.close();
    auto vm = screen(ImportKind::contributions);
    check(*vm, QUrl::fromLocalFile(big.fileName()));
    EXPECT_EQ(vm->error(), ImportText::unreadableWorkbook);
    EXPECT_FALSE(vm->hasRows());
}

TEST_F(ImportScreenTest, ListsAtMost300RowsOfTheFilter)
{
    signInDemo();
    auto vm = screen(ImportKind::members);
    check(*vm, file(QStringLiteral("many.xlsx"), memberSheet(450)));
    // Of the 450 rows the first 300 are listed, which leaves 150 for the line below the list. They
    // start at #2, so the last one shown is #301.
    EXPECT_EQ(vm->entries().size(), 300);
    EXPECT_EQ(vm->moreText(), QStringLiteral("… and 150 more"));
    EXPECT_EQ(valuesOf(vm->entries(), "label").last(), QStringLiteral("#301"));
    // The sheet has no errors, so this filter is empty, and the "more" line has to go with the
    // rows.
    vm->chooseFilter(ImportScreenViewModel::Filter::ErrorRows);
    EXPECT_TRUE(vm->entries().isEmpty());
    EXPECT_EQ(vm->moreText(), QString());
}

TEST_F(ImportScreenTest, ImportsTheReadyRowsAndLeavesTheRefusedOnes)
{
    signInDemo();
    auto vm = screen(ImportKind::contributions);
    check(*vm, file(QStringLiteral("gifts.xlsx"), giftSheet(12, 2)));
    ASSERT_EQ(vm->rows()->size(), 12);
    // Twelve rows less the two with an unknown fund.
    EXPECT_EQ(vm->importLabel(), QStringLiteral("Import 10 contributions"));
    // Taken before the import, because the lists elsewhere refresh when this version changes.
    const int before = dataVersion();

    vm->importReady();
    EXPECT_TRUE(vm->busyText().startsWith(QStringLiteral("Importing")));
    EXPECT_FALSE(vm->canImport()) << "no second import while one runs";
    waitFor([&] { return !vm->busy(); });

    EXPECT_EQ(vm->error(), QString());
    EXPECT_EQ(toaster().message(), QStringLiteral("Imported 10 contributions"));
    EXPECT_FALSE(toaster().error());
    // The ending "nothing saved yet" is dropped once rows have been saved.
    EXPECT_EQ(vm->countsLine(), QStringLiteral("10 imported · 0 duplicates · 2 errors"));
    // The refused rows are what still needs attention, so the screen moves to them after the
    // import.
    EXPECT_EQ(selectedChip(*vm), QStringLiteral("Error 2"));
    // The ready rows have all become imported ones, so the Ready chip disappears and an Imported
    // chip takes over their count.
    EXPECT_EQ(valuesOf(vm->chips(), "label"), (QStringList{"All 12", "Error 2", "Imported 10"}));
    EXPECT_TRUE(vm->imported());
    EXPECT_FALSE(vm->showImportBar());
    // The version goes up once for the whole import, not once for each of the ten gifts.
    EXPECT_EQ(dataVersion(), before + 1);

    vm->chooseFilter(ImportScreenViewModel::Filter::ImportedRows);
    const QVariantMap saved = vm->entries().first().toMap();
    EXPECT_EQ(saved.value(QStringLiteral("badge")).toString(), QStringLiteral("Imported"));
    // The number is optional and read on the next line, so the test has to stop here if it is
    // absent.
    ASSERT_TRUE(vm->rows()->first().number.has_value());
    EXPECT_TRUE(saved.value(QStringLiteral("subtitle")).toString().startsWith(*vm->rows()->first().number)) << "the saved gift's number";

    // A new file brings the bar back.
    check(*vm, file(QStringLiteral("one.xlsx"), giftSheet(1, 0)));
    EXPECT_FALSE(vm->imported());
    EXPECT_TRUE(vm->showImportBar());
    EXPECT_EQ(vm->importLabel(), QStringLiteral("Import 1 contribution"));
}

TEST_F(ImportScreenTest, WithNothingReadyTheBarSaysSoAndStaysOff)
{
    signInDemo();
    auto vm = screen(ImportKind::members);
    check(*vm, file(QStringLiteral("bad.xlsx"), memberSheet(2, 2)));
    // The bar depends on a checked file with rows, not on ready rows, so it stays in view and
    // explains why nothing can be imported.
    EXPECT_TRUE(vm->showImportBar());
    EXPECT_EQ(vm->importLabel(), QStringLiteral("Nothing to import"));
    EXPECT_FALSE(vm->canImport());
}

TEST_F(ImportScreenTest, TheTemplateIsSharedFromThePrivateFolder)
{
    signInDemo();
    desktop->shareChoice = ShareChoice::saveCopy;
    desktop->savePath = path(QStringLiteral("saved-template.xlsx"));
    auto vm = screen(ImportKind::members);
    vm->shareTemplate();
    EXPECT_EQ(vm->busyText(), QStringLiteral("Creating the template…"));
    EXPECT_EQ(vm->state(), ImportScreenViewModel::State::Empty) << "the template alone checks no file";
    waitFor([&] { return !vm->busy(); });
    EXPECT_EQ(desktop->shareTitles, QStringList{"members-template.xlsx"});
    // The serial stands at 0 until a toast is shown, so it also catches a toast whose text has
    // been replaced since.
    EXPECT_EQ(toaster().serial(), 0) << "no toast when it worked";
    QFile shared(QDir(privateTempDirectory()).filePath(QStringLiteral("members-template.xlsx")));
    QFile saved(*desktop->savePath);
    ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_EQ(bytes, shared.readAll());
    // The template must get through the same reader as an uploaded file; bytes that merely match
    // would not show that.
    EXPECT_NO_THROW(readSheet(bytes)) << "a workbook the importer reads";
}

TEST_F(ImportScreenTest, AFailingTemplateIsAnErrorToast)
{
    signInDemo();
    desktop->shareChoice = ShareChoice::saveCopy;
    // The folders on this path do not exist, so saving the shared copy fails after the template
    // has been made.
    desktop->savePath = path(QStringLiteral("no/such/folder/template.xlsx"));
    auto vm = screen(ImportKind::contributions);
    vm->shareTemplate();
    waitFor([&] { return !vm->busy(); });
    EXPECT_TRUE(toaster().error());
    EXPECT_TRUE(toaster().message().startsWith(QStringLiteral("The file could not be saved: ")));
}

TEST_F(ImportScreenTest, AScreenClosedMidImportIsLeftAloneAndTheListsStillRefresh)
{
    signInDemo();
    auto vm = screen(ImportKind::members);
    check(*vm, file(QStringLiteral("m.xlsx"), memberSheet(3)));
    // Read after the check and before the import, so the only change waited for below is the
    // import's own.
    const int before = dataVersion();
    vm->importReady();
    // The screen goes while its import is running. The rows are still saved and the version still
    // rises, so the import must not depend on the screen being alive.
    vm.reset();
    waitFor([&] { return dataVersion() == before + 1; });
    EXPECT_EQ(toaster().serial(), 0) << "no toast for a screen that has gone";
}

// A workbook that takes the reader a while: 16 MiB of shared strings and a sheet of as much,
// under headers no member sheet has.
QByteArray slowSheet()
{
    return bigxlsx::withinLimits(16LL * 1024 * 1024, 16LL * 1024 * 1024);
}

TEST_F(ImportScreenTest, TheWindowKeepsTurningWhileALargeFileIsRead)
{
    signInDemo();
    auto vm = screen(ImportKind::members);
    const QUrl big = file(QStringLiteral("big.xlsx"), slowSheet());
    QElapsedTimer clock;
    clock.start();
    // The longest pause between two timer ticks shows how long the event loop was held up.
    qint64 last = 0, longest = 0;
    int turns = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++turns;
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start();
    // Starts the first interval here, so the time spent building the timer is not counted as a
    // pause.
    last = clock.elapsed();
    vm->checkFile(big);
    EXPECT_TRUE(vm->busy());
    EXPECT_EQ(vm->busyText(), QStringLiteral("Checking big.xlsx…"));
    // Waiting this way keeps the event loop running, which the timer needs. The two minutes are
    // only an upper bound for slow machines.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !vm->busy(); }, 120000));
    const qint64 reading = clock.elapsed();
    // The message about missing columns shows that the sheet was really read as far as its
    // headers, and not refused early for its size.
    EXPECT_TRUE(vm->error().contains(QStringLiteral("missing: First Name, Last Name"))) << vm->error().toStdString();
    // The read took a while, and the loop came round all the while.
    EXPECT_GT(reading, 200);
    // At least one tick per 50 ms is asked of a 5 ms timer: a read of 1000 ms needs more than 20
    // turns where about 200 are possible. That leaves room for a busy machine.
    EXPECT_GT(turns, int(reading / 50));
    // A read on the window's own thread would show up as one pause about as long as the read
    // itself.
    EXPECT_LT(longest, 400);
}

TEST_F(ImportScreenTest, AResultArrivingAfterTheScreenWasLeftIsDropped)
{
    signInDemo();
    // The large workbook is still being read when the screen goes, while the 400 rows give a
    // result soon after, so both a late and a quick finish are covered.
    for (const QByteArray& bytes : {slowSheet(), memberSheet(400)}) {
        auto vm = screen(ImportKind::members);
        vm->checkFile(file(QStringLiteral("left.xlsx"), bytes));
        ASSERT_TRUE(vm->busy());
        vm.reset();
        // The worker ends its read; what it gives reaches nobody.
        QThreadPool::globalInstance()->waitForDone();
        // Waiting for the pool does not turn the event loop, so a result handed back to this
        // thread is delivered only here, after the screen has gone.
        QTest::qWait(100);
    }
    EXPECT_EQ(toaster().serial(), 0);
}

// ---- the church server ----

class ServerImportScreenTest : public ImportScreenTest {
protected:
    void SetUp() override
    {
        ImportScreenTest::SetUp();
        Json me = testAdministratorProfile();
        me["isPlatformAdmin"] = true;  // keeps no church file: every call goes to the server
        server.church().addAccount(QStringLiteral("admin@grace.test"), QStringLiteral("Admin#2024"), me);
        addRepositoryRoutes(server);
        // The route looks up answer on each request, so a test can replace it after the set-up and
        // even between two imports.
        addSyncPushRoute(server, [this](const Json& body) { return answer(body); });
        // The sign-in is put together by hand, with a token valid for one hour, and completed
        // directly instead of going through the login form's call.
        const ServerSignIn signIn{.me = me,
                                  .token = server.issueToken(QStringLiteral("admin@grace.test"), QDateTime::currentDateTime().addSecs(3600)),
                                  .userName = QStringLiteral("admin@grace.test")};
        runTask(auth().completeServerSignIn(signIn));
        // The tests below depend on pushes reaching the server, so the set-up stops if the session
        // turned out to be a local one.
        ASSERT_EQ(sessionOf(auth().state())->mode, SessionMode::server);
    }

    // Repeats the record's own syncId, which ties a verdict to its row. The member number is the
    // same for each record, as no test here looks at it.
    static Json answerFor(const Json& record, const char* status)
    {
        return Json{{"syncId", record.at("syncId")}, {"number", "MBR-9"}, {"message", nullptr}, {"status", status}};
    }

    // Until a test sets its own answer, a push succeeds without a verdict on any record.
    std::function<TestResponse(const Json&)> answer = [](const Json&) { return TestResponse::ok(); };
};

TEST_F(ServerImportScreenTest, AFailureAfterOneBatchKeepsItsVerdictsAndOffersTheRest)
{
    auto vm = screen(ImportKind::members);
    check(*vm, file(QStringLiteral("big.xlsx"), memberSheet(600)));
    ASSERT_EQ(vm->error(), QString());
    ASSERT_EQ(vm->importLabel(), QStringLiteral("Import 600 members"));
    answer = [this](const Json& body) {
        Json list = Json::array();
        // Each member in the push gets a verdict, so the whole first batch counts as saved.
        for (const Json& record : body.at("members"))
            list.push_back(answerFor(record, "created"));
        // Set while the first push is being answered, so it hits the next one: the connection is
        // dropped once, after 500 of the 600 members.
        server.fault("POST", QStringLiteral("/api/v1/sync/push"), TestFault{.drop = true, .times = 1});
        return TestResponse::ok(Json{{"members", list}});
    };
    const int before = dataVersion();
    importReady(*vm);

    EXPECT_FALSE(vm->error().isEmpty());
    EXPECT_FALSE(vm->imported());
    // The batch that was answered keeps its result even though the import as a whole failed.
    EXPECT_EQ(vm->countsLine(), QStringLiteral("500 imported · 0 duplicates · 0 errors")) << "what was saved is no longer \"nothing\"";
    EXPECT_TRUE(vm->showImportBar());
    // Only the 100 rows of the dropped push are still ready, so trying again does not send the
    // saved ones.
    EXPECT_EQ(vm->importLabel(), QStringLiteral("Import 100 members"));
    EXPECT_EQ(dataVersion(), before + 1) << "the saved rows reach the lists";
    // The failure is shown on the screen itself, so no toast announces a success or an error.
    EXPECT_EQ(toaster().serial(), 0);
}

TEST_F(ServerImportScreenTest, ARowTheServerLeftUnansweredIsOfferedAgain)
{
    auto vm = screen(ImportKind::members);
    check(*vm, file(QStringLiteral("five.xlsx"), memberSheet(5)));
    answer = [](const Json& body) {
        Json list = Json::array();
        const Json& records = body.at("members");
        // Stops one short of the end: of five records the first four are answered. Adding to i
        // rather than subtracting from the unsigned size keeps an empty list from wrapping round.
        for (size_t i = 0; i + 1 < records.size(); ++i)
            list.push_back(answerFor(records[i], "created"));
        return TestResponse::ok(Json{{"members", list}});
    };
    importReady(*vm);
    EXPECT_EQ(vm->error(), QString());
    EXPECT_EQ(toaster().message(), QStringLiteral("Imported 4 members"));
    // One row has no verdict, so the import does not count as finished, although nothing failed.
    EXPECT_FALSE(vm->imported());
    EXPECT_EQ(vm->countsLine(), QStringLiteral("4 imported · 0 duplicates · 0 errors"));
    EXPECT_EQ(vm->importLabel(), QStringLiteral("Import 1 member"));
    EXPECT_TRUE(vm->canImport());

    // The second push holds only the row left over, so answering the first record answers all of
    // it.
    answer = [](const Json& body) { return TestResponse::ok(Json{{"members", Json::array({answerFor(body.at("members")[0], "created")})}}); };
    importReady(*vm);
    EXPECT_TRUE(vm->imported());
    EXPECT_FALSE(vm->showImportBar());
    // The toast counts all saved rows of the file, four from the first run and one from this, and
    // not just the row sent last.
    EXPECT_EQ(toaster().message(), QStringLiteral("Imported 5 members"));
}

}  // namespace
