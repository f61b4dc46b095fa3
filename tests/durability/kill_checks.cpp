// A writer of the church file killed with SIGKILL at random points: after every kill the file
// opens whole, and the next run of the same work ends as an uninterrupted run did.
// Test-only, POSIX: QProcess::kill() sends SIGKILL there.
#include "durability/durability_kit.h"

#include "data/local/local_database.h"
#include "run_task.h"
#include "temp_dir.h"
#include "test_church_routes.h"
#include "test_church_routes_sync.h"
#include "test_church_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Also bounds the number of runs in a test: the loop fails when the count reaches 20 * 4 = 80,
// whether the runs were killed or ended by themselves.
constexpr int kKillsPerWriter = 20;

// What one run of the writer left behind. Only the planned kill sets killed; a run stopped by the
// guard timer keeps it false and has the exit code -1, so the caller's check for 0 reports it.
struct WriterRun {
    bool killed = false;
    // Stays -1 unless the process ended normally.
    int exitCode = -1;
    QByteArray output;
    // Counted from just before the process was started, like endedAtMs, so the difference of the
    // two is the time spent writing. It stays -1 if the word never came.
    qint64 writingAtMs = -1;  // when it said "WRITING"
    qint64 endedAtMs = 0;
};

// Runs the writer, killing it `killAtMs` after it said "WRITING" unless it ends first (-1:
// never). The event loop turns meanwhile, so a church server of this process answers it.
WriterRun runWriter(const QStringList& arguments, qint64 killAtMs)
{
    WriterRun out;
    QProcess process;
    // Error output is merged in, so a failed run shows its reason in the assertion's message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QElapsedTimer clock;
    QTimer killer;
    killer.setSingleShot(true);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // QProcess does not emit finished for a program that could not be started, so without this
    // nothing would end the loop. Other errors, such as the crash a kill causes, are followed by
    // finished.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QObject::connect(&process, &QProcess::readyRead, &loop, [&] {
        // The output is collected before it is searched, because "WRITING\n" may arrive split over
        // two reads. The check for a negative time lets the first sighting alone start the kill
        // timer.
        out.output += process.readAll();
        if (out.writingAtMs < 0 && out.output.contains("WRITING\n")) {
            out.writingAtMs = clock.elapsed();
            if (killAtMs >= 0)
                killer.start(int(killAtMs));
        }
    });
    QObject::connect(&killer, &QTimer::timeout, &loop, [&] {
        // The writer may have ended just before the timer fired. Such a run is not a kill, and the
        // caller compares its result with the whole run's.
        if (process.state() != QProcess::NotRunning) {
            out.killed = true;
            process.kill();
        }
    });
    // A last resort for a writer that hangs: after 300000 ms, five minutes, it is killed without
    // being marked as killed.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] { process.kill(); });
    clock.start();
    process.start(QStringLiteral(KILL_WRITER), arguments);
    guard.start(300000);
    loop.exec();
    process.waitForFinished(10000);
    // Picks up what was written after the last readyRead.
    out.output += process.readAll();
    out.endedAtMs = clock.elapsed();
    // A killed process reports CrashExit, and its exit code would mean nothing.
    out.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return out;
}

class KilledWriterTest : public TempDirTest {
protected:
    QString folder(const char* name) const { return dir() + u'/' + QLatin1String(name); }
    // The path comes from the registry, so the checks look at the file the application itself
    // would open for this church.
    static QString churchFile(const QString& folder) { return LocalDatabaseRegistry(folder, PresetChurches{}).pathFor(durability::kTenant); }

    // The work run whole once, then killed kKillsPerWriter times at random points while it
    // writes, each run going on from what the last one left. The kill falls in the share of
    // the whole run's writing time that the file still lacks, so few runs end before it; one
    // that does must end as the whole run did. The folder starts afresh when that happens or
    // when little is left to write.
    void killRepeatedly(const QString& work, const QStringList& rest)
    {
        // A failure shows the seed, and setting KILL_SEED to it draws the same random numbers
        // again. The moments of the kills may still differ, as they also depend on how long the
        // reference run took.
        const quint32 seed = qEnvironmentVariableIsSet("KILL_SEED") ? quint32(qEnvironmentVariableIntValue("KILL_SEED"))
                                                                     : QRandomGenerator::global()->generate();
        SCOPED_TRACE(QStringLiteral("KILL_SEED=%1").arg(seed).toStdString());
        QRandomGenerator random(seed);

        const QString whole = folder("whole");
        // This run gives both yardsticks: the contents every finished run must reach, and the
        // writing time from which the kills are drawn.
        const WriterRun reference = runWriter(QStringList{work, whole} + rest, -1);
        ASSERT_EQ(reference.exitCode, 0) << reference.output.constData();
        // Without the "WRITING" mark there would be no start to measure the kills from.
        ASSERT_GE(reference.writingAtMs, 0);
        const QStringList expected = durability::contents(churchFile(whole));
        ASSERT_FALSE(expected.isEmpty());

        const QString killed = folder("killed");
        QDir().mkpath(killed);
        const auto afresh = [&] {
            // Removes the whole folder, so that no journal is left beside a new church file.
            ASSERT_TRUE(QDir(killed).removeRecursively());
            QDir().mkpath(killed);
        };
        int kills = 0;
        int runs = 0;
        // The share of the work the file still lacks, from 1.0 for an empty folder downwards.
        double left = 1.0;
        while (kills < kKillsPerWriter) {
            ASSERT_LT(++runs, kKillsPerWriter * 4) << "the kills keep missing the writes";
            // If the whole run wrote for 2000 ms and a quarter of the work is left, the span is
            // 500 ms and the kill falls between 0 and 500.
            const double span = double(reference.endedAtMs - reference.writingAtMs) * left;
            // bounded() leaves out its upper limit, so the added 1 makes the full span reachable
            // and keeps the limit above zero.
            const qint64 at = qint64(random.bounded(quint32(span) + 1));
            const WriterRun run = runWriter(QStringList{work, killed} + rest, at);
            if (!run.killed) {
                // Not killed means that the writer finished first, so it must have ended cleanly
                // and with the same contents, however many kills came before. It does not count
                // towards the kills.
                ASSERT_EQ(run.exitCode, 0) << run.output.constData();
                EXPECT_EQ(durability::contents(churchFile(killed)), expected) << "after " << kills << " kills";
                afresh();
                left = 1.0;
                continue;
            }
            ++kills;
            SCOPED_TRACE(QStringLiteral("kill %1, %2 ms into the writes").arg(kills).arg(at).toStdString());
            // Holds even for a kill at 0 ms: the church file has to be there by the time the
            // writer says "WRITING".
            ASSERT_TRUE(QFile::exists(churchFile(killed)));
            // The application opens it as it is (the journal of a write cut short rolled back).
            {
                // The application's own opening comes before the checks, so it is the one that
                // meets the file as the kill left it. The block closes the registry again before
                // the checks open their own connection.
                LocalDatabaseRegistry registry(killed, PresetChurches{});
                ASSERT_NO_THROW(runTask(registry.open(durability::kTenant)));
            }
            const QStringList problems = durability::problems(churchFile(killed));
            ASSERT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
            // Progress is estimated from the number of records: with 4000 of 5000 present, 0.2 of
            // the writing time is left for the next kill.
            left = 1.0 - double(durability::contents(churchFile(killed)).size()) / double(expected.size());
            // With less than a tenth left, most runs would end before their kill, so the work
            // starts over in an empty folder.
            if (left < 0.1) {
                afresh();
                left = 1.0;
            }
        }
        // The last run is left alone. It goes on from whatever the final kill left, or from an
        // empty folder, and has to reach the same end.
        const WriterRun last = runWriter(QStringList{work, killed} + rest, -1);
        ASSERT_EQ(last.exitCode, 0) << last.output.constData();
        EXPECT_EQ(durability::contents(churchFile(killed)), expected);
        std::printf("%s: %d kills in %d runs; a whole run %lld ms\n", qPrintable(work), kills, runs, qlonglong(reference.endedAtMs));
    }
};

// The list follows the work's name and the folder on the writer's command line: here "members",
// the folder, "5000".
TEST_F(KilledWriterTest, MemberImportOfFiveThousandRows) { killRepeatedly(QStringLiteral("members"), {QStringLiteral("5000")}); }

TEST_F(KilledWriterTest, GiftImportOfTwoThousandRows) { killRepeatedly(QStringLiteral("gifts"), {QStringLiteral("2000")}); }

TEST_F(KilledWriterTest, StreamOfGiftSavesAndPostings) { killRepeatedly(QStringLiteral("stream"), {QStringLiteral("40")}); }

// A church server of this process with a small church of every kind.
void fillKillChurch(TestSyncChurch& church)
{
    // The records below use these codes for fund, payment method, currency, gender and service
    // type.
    church.lookups = Json::parse(R"({
        "fund": [{"code": "001", "name": "TITHE"}, {"code": "003", "name": "OFFERINGS"}],
        "payment_method": [{"code": "001", "name": "CASH"}],
        "currency": [{"code": "KES", "name": "KENYAN SHILLING", "extra": {"isBase": true}}],
        "gender": [{"code": "M", "name": "MALE"}, {"code": "F", "name": "FEMALE"}],
        "service_type": [{"code": "SUNDAY_1", "name": "FIRST SERVICE"}]
    })");
    const auto q = [](const QString& s) { return Json(s.toStdString()); };
    // Day 0 is Sunday 7 January 2024, so the multiples of 7 used for services and sermons are
    // Sundays too.
    const auto day = [](int n) { return Json(QDate(2024, 1, 7).addDays(n).toString(Qt::ISODate).toStdString()); };
    QStringList members;
    // The ids returned are kept for the records that refer to members, which is why members come
    // first. The list counts from 0, so members.at(0) is MEMBER1.
    for (int i = 1; i <= 120; ++i) {
        members << church.add(QStringLiteral("members"),
                              Json{{"memberNumber", q(QStringLiteral("MBR/2024/%1").arg(i, 6, 10, QLatin1Char('0')))},
                                   {"firstName", q(QStringLiteral("MEMBER%1").arg(i))},
                                   {"lastName", q(QStringLiteral("FAMILY%1").arg(i % 40))},
                                   {"gender", i % 2 == 0 ? "F" : "M"},
                                   {"phone", q(QStringLiteral("2547%1").arg(10000000 + i))}})
                       .syncId;
    }
    QStringList campaigns;
    for (int i = 1; i <= 3; ++i)
        campaigns << church.add(QStringLiteral("campaigns"), Json{{"name", q(QStringLiteral("CAMPAIGN %1").arg(i))}, {"goal", 50000 * i}, {"fund", "003"}}).syncId;
    QStringList groups;
    for (int i = 1; i <= 6; ++i) {
        // The leaders are members.at(1) to members.at(6), that is MEMBER2 to MEMBER7.
        groups << church.add(QStringLiteral("groups"), Json{{"code", q(QStringLiteral("G%1").arg(i))}, {"name", q(QStringLiteral("GROUP %1").arg(i))},
                                                            {"leaderSyncId", q(members.at(i))}})
                      .syncId;
    }
    for (int i = 0; i < 60; ++i)
        church.add(QStringLiteral("groupMembers"), Json{{"groupSyncId", q(groups.at(i % groups.size()))}, {"memberSyncId", q(members.at(i))}, {"joinedOn", day(i)}});
    QStringList pledges;
    for (int i = 0; i < 30; ++i) {
        // Pledges need the campaigns' and members' ids, and their own ids are kept for the gifts
        // that pay them.
        pledges << church.add(QStringLiteral("pledges"), Json{{"number", q(church.number(QStringLiteral("PLG")))},
                                                              {"campaignSyncId", q(campaigns.at(i % 3))}, {"memberSyncId", q(members.at(i))},
                                                              {"amount", 1000 + i}, {"pledgeDate", day(i)}})
                       .syncId;
    }
    for (int i = 0; i < 240; ++i) {
        // Every gift has two lines. Each fourth one gets a third that pays towards a pledge, which
        // makes 60 of the 240.
        Json lines = Json::array({Json{{"fund", "001"}, {"amount", 100 + i % 30}}, Json{{"fund", "003"}, {"amount", 20.5}}});
        if (i % 4 == 0)
            lines.push_back(Json{{"fund", "003"}, {"amount", 10}, {"pledgeSyncId", q(pledges.at(i % pledges.size()))}});
        // The total is added up from the lines because durability::problems reports a gift whose
        // total is more than 0.005 away from their sum. Gift 0 has 100 + 20.5 + 10 = 130.5, gift 1
        // has 101 + 20.5 = 121.5.
        double total = 0;
        for (const Json& l : lines)
            total += l["amount"].get<double>();
        church.add(QStringLiteral("contributions"), Json{{"number", q(church.number(QStringLiteral("PMT")))}, {"date", day(i % 300)},
                                                         {"memberSyncId", q(members.at(i % members.size()))}, {"paymentMethod", "001"},
                                                         {"currency", "KES"}, {"status", "posted"}, {"total", total}, {"lines", lines}});
    }
    for (int i = 0; i < 20; ++i)
        church.add(QStringLiteral("services"), Json{{"date", day(i * 7)}, {"serviceType", "SUNDAY_1"}, {"men", 40 + i}, {"women", 50}});
    for (int i = 0; i < 12; ++i)
        church.add(QStringLiteral("followUps"), Json{{"memberSyncId", q(members.at(i))}, {"dueDate", day(i)}, {"status", "open"}});
    for (int i = 1; i <= 3; ++i) {
        const QString id = church.add(QStringLiteral("documents"), Json{{"title", q(QStringLiteral("DOCUMENT %1").arg(i))},
                                                                        {"fileName", q(QStringLiteral("d%1.pdf").arg(i))},
                                                                        {"contentType", "application/pdf"}, {"size", 4096}})
                               .syncId;
        // Files are stored under the id in small letters. The content has the 4096 bytes the
        // record gives as its size, and durability::contents compares that length.
        church.files.insert(id.toLower(), QByteArray(4096, char('a' + i)));
    }
    for (int i = 1; i <= 4; ++i) {
        const QString id = church.add(QStringLiteral("sermons"), Json{{"title", q(QStringLiteral("SERMON %1").arg(i))}, {"date", day(i * 7)},
                                                                      {"isPublished", true}})
                               .syncId;
        // Covers are compared by length as well, so one that came down only in part would show.
        church.covers.insert(id.toLower(), QByteArray(2048, char('0' + i)));
    }
}

TEST_F(KilledWriterTest, FirstSyncWithTheChurchServer)
{
    // The server answers from this process while the writer runs in another. That works because
    // runWriter waits in an event loop; a blocking wait would leave the writer without answers.
    TestChurchServer server;
    server.setKeepAlive(true);
    Json profile = testAdministratorProfile();
    profile["userName"] = durability::kOffice.toStdString();
    // The account gets the full sync access, and the token below is issued for the same user name.
    profile["access"] = testSyncAccess();
    server.church().addAccount(durability::kOffice, QStringLiteral("Office#2024"), profile);
    addRepositoryRoutes(server);
    addSyncRoutes(server);
    fillKillChurch(server.state<TestSyncChurch>());
    // One token serves all runs, so it has to outlast them. Even 81 runs of five minutes each, the
    // guard's limit, take under seven hours.
    const QString token = server.issueToken(durability::kOffice, QDateTime::currentDateTime().addDays(1));
    killRepeatedly(QStringLiteral("sync"), {server.baseUrl(), token});
}

}  // namespace
