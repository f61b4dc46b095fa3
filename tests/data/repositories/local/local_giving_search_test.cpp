// The giving list's search on the file's search index: the same answers as the scan, writes
// found at once, and an index that might be wrong never used.
#include "data/local/giving_search_kit.h"
#include "data/local/local_db_fixture.h"
#include "data/repositories/local/local_church_repository.h"
#include "fixed_clock.h"
#include "large_workbooks.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <random>

namespace {

using Status = GivingSearchIndex::Status;

constexpr const char* kTenant = "grace.org";
constexpr const char* kSearchClerk = "clerk@grace.org";

// One church file seen twice: through a registry whose files have the search index and one
// whose files have none (the scan). To the indexed connection, the other is another program.
class GivingSearchTest : public LocalDbTest {
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        clock = std::make_shared<FixedClock>(2026, 3, 15, 10, 0);
        openScanning();
    }
    void TearDown() override
    {
        indexedRepo.reset();
        indexed.reset();
        closeScanning();
        LocalDbTest::TearDown();
    }

    void openScanning()
    {
        m_scanRegistry = std::make_shared<LocalDatabaseRegistry>(dir(), PresetChurches{});
        m_scanRegistry->setGivingSearchIndex(false);
        scanning = runTask(m_scanRegistry->open(QString::fromLatin1(kTenant)));
        scanRepo = repositoryOn(scanning);
    }
    void closeScanning()
    {
        scanRepo.reset();
        scanning.reset();
        m_scanRegistry.reset();
    }

    std::shared_ptr<LocalChurchRepository> repositoryOn(const std::shared_ptr<LocalDatabase>& db) const
    {
        return std::make_shared<LocalChurchRepository>(db, QString::fromLatin1(kSearchClerk), LocalChurchRepository::DocumentDownload{}, clock);
    }

    // Opens the file with its index, as the application does, and waits for the index.
    void openIndexed()
    {
        indexed = open(QString::fromLatin1(kTenant));
        indexedRepo = repositoryOn(indexed);
        waitForIndex();
    }
    // Lets go of the indexed file, as the application does when it ends.
    void closeIndexed()
    {
        indexedRepo.reset();
        indexed.reset();
        reopenLater();
    }
    Status indexStatus() const { return runTask(indexed->givingSearchStatus()); }
    void waitForIndex() const { waitForGivingSearch(indexed); }
    QString indexPath() { return GivingSearchIndex::pathFor(pathFor(QString::fromLatin1(kTenant))); }

    // SQL on the file through the scanning registry's connection: another program's write,
    // as far as the indexed connection can tell.
    void elsewhere(const std::string& sql) const
    {
        runTask(scanning->run([sql](SQLite::Database& db) { db.exec(sql); }));
    }
    // SQL through the indexed connection, as the application's own writers run it.
    void here(const std::string& sql) const
    {
        runTask(indexed->run([sql](SQLite::Database& db) { db.exec(sql); }));
    }

    static Paged<ContributionSummary> list(LocalChurchRepository& repo, const QString& term, const QString& status = QStringLiteral("all"),
                                           int skip = 0)
    {
        return runTask(repo.contributions(term, skip, status, 30));
    }
    static QList<qint64> ids(const Paged<ContributionSummary>& page)
    {
        QList<qint64> out;
        for (const ContributionSummary& s : page.items)
            out << s.id;
        return out;
    }
    // The ids of a search on the indexed side, which must agree with the scan in ids, order
    // and total.
    QList<qint64> found(const QString& term, const QString& status = QStringLiteral("all"))
    {
        const Paged<ContributionSummary> a = list(*indexedRepo, term, status);
        const Paged<ContributionSummary> b = list(*scanRepo, term, status);
        EXPECT_EQ(ids(a), ids(b)) << "index and scan differ for " << term.toStdString();
        EXPECT_EQ(a.total, b.total) << "index and scan count differently for " << term.toStdString();
        return ids(a);
    }

    // A church of members and gifts written straight into the file, with the texts a search
    // can trip on: non-ASCII letters, lower case from other tools, %, _, \ and ", numbers
    // of both prefixes, no number or reference at all, statuses nobody knows, a member that
    // is gone.
    void writeChurch(int gifts)
    {
        runTask(scanning->run([gifts](SQLite::Database& db) {
            std::mt19937 random(7);
            const auto below = [&](int n) { return int(random() % unsigned(n)); };
            const char* firsts[] = {"JOHN", "MARY", "JOSÉ", "ÉLODIE", "PETER", "GRACE", "ANN", "mary", "JOHNSON", "ØYVIND"};
            const char* lasts[] = {"SMITH", "O'NEIL", "KAMAU", "OTIENO", "NJERI", "SMITHERS", "ÅSA", "100%", "DE_LA"};
            const char* givers[] = {"VISITOR SMITH", "Peter Smithers", "josé ruiz", "A_B TRADERS", "MAMA \"NJERI\"", "50% CLUB"};
            const char* references[] = {"CHQ100234", "50%OFF", "A_B7", "X\\Y9", "Q\"7", "mp-42x", "MP-42X", "FT9000000007", "S0A1B2C3K"};
            const char* statuses[] = {"posted", "posted", "posted", "posted", "posted", "posted", "draft", "voided", "refunded", "pending"};

            // The gone member's gifts stay, as the sync can leave them.
            db.exec("PRAGMA foreign_keys = OFF");
            SQLite::Transaction transaction(db);
            SQLite::Statement member(db, "INSERT INTO members (first_name, last_name, sync_id) VALUES (?, ?, lower(hex(randomblob(16))))");
            for (int i = 0; i < 80; ++i) {
                member.bind(1, firsts[below(10)]);
                member.bind(2, lasts[below(9)]);
                member.exec();
                member.reset();
            }
            const qint64 cash = db.execAndGet("SELECT id FROM lookups WHERE kind = 'payment_method' AND code = '001'").getInt64();
            SQLite::Statement gift(db, "INSERT INTO contributions (number, date, member_id, contributor_name, is_anonymous, payment_method_id, "
                                       "reference, status, total, sync_id) VALUES (?, ?, ?, ?, 0, ?, ?, ?, 10, lower(hex(randomblob(16))))");
            for (int i = 0; i < gifts; ++i) {
                const QDate day = QDate(2023, 1, 1).addDays(below(1170));
                const int numbering = below(20);
                if (numbering == 0)
                    gift.bind(1);
                else
                    gift.bind(1, QStringLiteral("%1/%2/%3")
                                     .arg(numbering < 4 ? QStringLiteral("APP-PMT") : QStringLiteral("PMT"))
                                     .arg(day.year())
                                     .arg(i + 1, 6, 10, QChar(u'0'))
                                     .toStdString());
                gift.bind(2, day.toString(Qt::ISODate).toStdString());
                const int giver = below(10);
                if (giver < 7)
                    gift.bind(3, static_cast<int64_t>(giver == 0 && i % 50 == 0 ? 999 : 1 + below(80)));  // 999: a member that is gone
                else
                    gift.bind(3);
                if (giver == 7)
                    gift.bind(4, givers[below(6)]);
                else
                    gift.bind(4);
                gift.bind(5, static_cast<int64_t>(cash));
                const int reference = below(12);
                if (reference < 9)
                    gift.bind(6, reference < 2 ? references[below(9)] : QStringLiteral("S%1K").arg(random() % 100000000, 8, 36, QChar(u'0')).toUpper().toStdString());
                else
                    gift.bind(6);
                gift.bind(7, statuses[below(10)]);
                gift.exec();
                gift.reset();
            }
            transaction.commit();
            db.exec("PRAGMA foreign_keys = ON");
        }));
    }

    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<LocalDatabase> scanning;
    std::shared_ptr<LocalChurchRepository> scanRepo;
    std::shared_ptr<LocalDatabase> indexed;
    std::shared_ptr<LocalChurchRepository> indexedRepo;

private:
    std::shared_ptr<LocalDatabaseRegistry> m_scanRegistry;
};

// ---- the same answers as the scan ---------------------------------------------------------

// Terms of every kind a clerk types; the comment says what each one tries.
const char* const kTerms[] = {
    "s",                 // one character: scanned
    "sm",                // two: scanned
    "smi",               // three: the shortest the index answers
    "smith",             // a frequent name, in member and typed names, with SMITHERS
    "sMiTh",             // mixed case
    "  smith  ",         // blanks around
    "john smith",        // first and last name joined by one blank
    "johnson smith",     // the longer first name
    "mary",              // also stored in lower case by another tool
    "josé",              // lower-case é: the upper-case term matches only what is stored upper
    "JOSÉ",              //
    "élodie",            //
    "øyvind",            //
    "o'neil",            // an apostrophe
    "pmt",               // every number
    "pmt/2024",          // part of a number
    "app-pmt/2025/",     // the device prefix of a year
    "pmt/2024/000100",   // most of one number
    "000",               // digits in numbers and references
    "2025",              // digits only
    "mp-42x",            // a reference in mixed case
    "chq1002",           // part of a reference
    "50%",               // % is a character, not "anything"
    "%",                 //
    "a_b",               // and _ too
    "_",                 //
    "de_la",             //
    "x\\y",              // a backslash, the scan's escape character
    "\\",                //
    "q\"7",              // a double quote, the index's quote character
    "\"njeri\"",         //
    "100%",              //
    "-",                 //
    "/20",               //
    "zzqx",              // matches nothing
};

TEST_F(GivingSearchTest, EveryTermGivesTheScansRowsOrderAndTotal)
{
    writeChurch(2500);
    // Days that are no plain date, as other programs write them, and without them.
    const std::pair<const char*, const char*> churches[] = {
        {"plain days", nullptr},
        {"odd days", "UPDATE contributions SET date = CASE id % 4 WHEN 0 THEN '2024-05-01T07:15:30.123Z' WHEN 1 THEN 'soon' "
                     "WHEN 2 THEN '2024-02-30' ELSE '' END WHERE id % 97 = 0"},
    };
    openIndexed();
    IndexWatch watch(indexed);
    for (const auto& [church, change] : churches) {
        SCOPED_TRACE(church);
        if (change != nullptr)
            here(change);
        for (const char* term : kTerms) {
            const QString t = QString::fromUtf8(term);
            SCOPED_TRACE(term);
            for (const char* status : {"all", "posted", "draft", "voided", "other"}) {
                SCOPED_TRACE(status);
                const Paged<ContributionSummary> a = list(*indexedRepo, t, QString::fromLatin1(status));
                const Paged<ContributionSummary> b = list(*scanRepo, t, QString::fromLatin1(status));
                EXPECT_EQ(ids(a), ids(b));
                EXPECT_EQ(a.total, b.total);
                EXPECT_EQ(watch.used(), t.trimmed().size() >= 3) << "the index answers terms of three characters or more";
            }
            // A later page, and one past the end.
            for (const int skip : {30, 2490}) {
                const Paged<ContributionSummary> a = list(*indexedRepo, t, QStringLiteral("all"), skip);
                const Paged<ContributionSummary> b = list(*scanRepo, t, QStringLiteral("all"), skip);
                EXPECT_EQ(ids(a), ids(b)) << "skip " << skip;
                EXPECT_EQ(a.total, b.total) << "skip " << skip;
            }
            watch.used();
        }
    }
    EXPECT_EQ(indexStatus(), Status::ready);
}

// One or two characters are compared with the index's copy of the texts, not scanned over
// the gifts and members: with the escape and without, after the connection's own writes, and
// never while another program's write leaves the index in doubt.
TEST_F(GivingSearchTest, ShortTermsAreAnsweredFromTheIndexsCopyOfTheTexts)
{
    writeChurch(600);
    openIndexed();
    IndexWatch watch(indexed);
    for (const char* term : {"s", "sm", "é", "%", "_", "\\", "\"", "a_", "0%", "/2", " k "}) {
        SCOPED_TRACE(term);
        found(QString::fromUtf8(term));
        EXPECT_TRUE(watch.usedTexts());
        EXPECT_FALSE(watch.used());
    }
    here("UPDATE contributions SET reference = 'QZ', contributor_name = NULL WHERE id = 40");
    EXPECT_EQ(found(QStringLiteral("qz")), QList<qint64>{40});
    EXPECT_TRUE(watch.usedTexts());

    elsewhere("UPDATE contributions SET reference = 'XQ' WHERE id = 41");
    EXPECT_EQ(found(QStringLiteral("xq")), QList<qint64>{41});
    EXPECT_FALSE(watch.usedTexts()) << "an index that may be wrong answered";
    waitForIndex();
    EXPECT_EQ(found(QStringLiteral("xq")), QList<qint64>{41});
    EXPECT_TRUE(watch.usedTexts());
}

// A search stopped on the connection (as a newer search of its list stops it) fails, and the
// index stays trusted: the stop says nothing about it.
TEST_F(GivingSearchTest, AStoppedSearchLeavesTheIndexTrusted)
{
    writeChurch(300);
    openIndexed();
    std::optional<IndexWatch> watch;  // watched between the stops: the stop takes the connection's trace
    // A mark in the index: an index made again, however quickly, has lost it.
    here("INSERT INTO search.state (key, value) VALUES ('mark', 1)");
    // Stops the statements that read the index, and those alone.
    static std::atomic<bool> stopping;
    const auto stopAtTheIndex = [](SQLite::Database& db) {
        stopping = false;
        sqlite3_trace_v2(
            db.getHandle(), SQLITE_TRACE_STMT,
            [](unsigned, void*, void* statement, void*) {
                const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
                stopping = sql != nullptr && std::string(sql).find("FROM search.giving_search") != std::string::npos;
                return 0;
            },
            nullptr);
        sqlite3_progress_handler(db.getHandle(), 1, [](void*) { return stopping ? 1 : 0; }, nullptr);
    };
    for (const char* term : {"smith", "sm"}) {
        SCOPED_TRACE(term);
        runTask(indexed->run(stopAtTheIndex));
        EXPECT_THROW(list(*indexedRepo, QString::fromLatin1(term)), ApiException);
        runTask(indexed->run([](SQLite::Database& db) {
            sqlite3_progress_handler(db.getHandle(), 0, nullptr, nullptr);
            sqlite3_trace_v2(db.getHandle(), 0, nullptr, nullptr);
        }));
        watch.emplace(indexed);
        EXPECT_EQ(indexStatus(), Status::ready);
        found(QString::fromLatin1(term));
        EXPECT_TRUE(watch->used() || watch->usedTexts());
        watch.reset();
    }
    EXPECT_EQ(runTask(indexed->run([](SQLite::Database& db) { return db.execAndGet("SELECT COUNT(*) FROM search.state WHERE key = 'mark'").getInt(); })), 1);
}

TEST_F(GivingSearchTest, PercentAndUnderscoreAreCharactersLikeAnyOther)
{
    writeChurch(300);
    openIndexed();
    for (const char* term : {"50%", "a_b", "x\\y"}) {
        SCOPED_TRACE(term);
        for (LocalChurchRepository* repo : {indexedRepo.get(), scanRepo.get()}) {
            const Paged<ContributionSummary> page = list(*repo, QString::fromUtf8(term));
            ASSERT_GT(page.total, 0);
            for (const ContributionSummary& s : page.items) {
                const ContributionDetail d = runTask(repo->contribution(s.id));
                const QString texts = (s.number + u' ' + d.reference.value_or(QString()) + u' ' + s.giver).toUpper();
                EXPECT_TRUE(texts.contains(QString::fromUtf8(term).toUpper())) << texts.toStdString();
            }
        }
    }
    // One character is scanned, and there too % is only itself.
    const qint64 percent = list(*indexedRepo, QStringLiteral("%")).total;
    EXPECT_GT(percent, 0);
    EXPECT_LT(percent, 300);
}

// ---- writes found at once -------------------------------------------------------------------

class GivingSearchWritesTest : public GivingSearchTest {
protected:
    void SetUp() override
    {
        GivingSearchTest::SetUp();
        writeChurch(200);
        openIndexed();
        watch.emplace(indexed);
        const auto id = [&](const char* sql) { return runTask(indexed->run([sql](SQLite::Database& db) { return qint64(db.execAndGet(sql).getInt64()); })); };
        cash = id("SELECT id FROM lookups WHERE kind = 'payment_method' AND code = '001'");
        tithe = id("SELECT id FROM lookups WHERE kind = 'fund' AND code = '001'");
        female = id("SELECT id FROM lookups WHERE kind = 'gender' AND code = 'F'");
        single = id("SELECT id FROM lookups WHERE kind = 'marital_status' ORDER BY sort_order LIMIT 1");
    }
    void TearDown() override
    {
        watch.reset();
        GivingSearchTest::TearDown();
    }

    NewContribution gift(const char* reference, std::optional<qint64> memberId = std::nullopt) const
    {
        return NewContribution{.memberId = memberId,
                               .contributorName = memberId ? std::nullopt : std::optional<QString>(QStringLiteral("Walk In")),
                               .date = QDateTime(QDate(2026, 3, 14), QTime(9, 0), Qt::LocalTime),
                               .paymentMethodId = cash,
                               .reference = QString::fromLatin1(reference),
                               .lines = {{.fundId = tithe, .amount = 100.0}}};
    }
    NewMember person(const char* first, const char* last) const
    {
        return NewMember{.firstName = QString::fromUtf8(first),
                         .lastName = QString::fromUtf8(last),
                         .genderId = female,
                         .dateOfBirth = QDateTime(QDate(1990, 6, 1), QTime(0, 0), Qt::LocalTime),
                         .maritalStatusId = single};
    }
    // Found by the index, as the scan finds it.
    QList<qint64> search(const char* term, const char* status = "all")
    {
        const QList<qint64> out = found(QString::fromUtf8(term), QString::fromLatin1(status));
        EXPECT_TRUE(watch->used()) << "the index did not answer " << term;
        return out;
    }

    std::optional<IndexWatch> watch;
    qint64 cash = 0, tithe = 0, female = 0, single = 0;
};

TEST_F(GivingSearchWritesTest, TheRepositorysWritesAreFoundAtOnce)
{
    const ContributionDetail made = runTask(indexedRepo->createContribution(gift("new-ref-1")));
    const qint64 id = made.summary.id;
    EXPECT_EQ(search("new-ref-1"), QList<qint64>{id});
    EXPECT_EQ(search(qPrintable(made.summary.number)), QList<qint64>{id});
    EXPECT_EQ(search("walk in"), QList<qint64>{id});
    EXPECT_EQ(search("new-ref", "draft"), QList<qint64>{id});

    const ContributionDetail changed = runTask(indexedRepo->updateContribution(made, gift("other-ref-2")));
    EXPECT_EQ(search("new-ref-1"), QList<qint64>{});
    EXPECT_EQ(search("other-ref-2"), QList<qint64>{id});

    runTask(indexedRepo->postContribution(id));
    EXPECT_EQ(search("other-ref", "draft"), QList<qint64>{});
    EXPECT_EQ(search("other-ref", "posted"), QList<qint64>{id});

    const ContributionDetail second = runTask(indexedRepo->createContribution(gift("third-ref-3")));
    runTask(indexedRepo->deleteContribution(second.summary));
    EXPECT_EQ(search("third-ref"), QList<qint64>{});
    EXPECT_EQ(indexStatus(), Status::ready);
}

TEST_F(GivingSearchWritesTest, AMembersNewNameIsFoundOnAllTheirGifts)
{
    const MemberDetail member = runTask(indexedRepo->createMember(person("Wanjiru", "Kahiga")));
    const qint64 first = runTask(indexedRepo->createContribution(gift("m-gift-1", member.summary.id))).summary.id;
    const qint64 second = runTask(indexedRepo->createContribution(gift("m-gift-2", member.summary.id))).summary.id;
    EXPECT_EQ(search("wanjiru kahiga"), (QList<qint64>{second, first}));

    const MemberDetail renamed = runTask(indexedRepo->updateMember(member, person("Wanjiru", "Mwangi")));
    EXPECT_EQ(search("kahiga"), QList<qint64>{});
    EXPECT_EQ(search("wanjiru mwangi"), (QList<qint64>{second, first}));
    // Other changes of the member leave the gifts' entries as they are.
    NewMember moved = person("Wanjiru", "Mwangi");
    moved.residence = QStringLiteral("Thika");
    runTask(indexedRepo->updateMember(renamed, moved));
    EXPECT_EQ(search("mwangi"), (QList<qint64>{second, first}));
    EXPECT_EQ(indexStatus(), Status::ready);
}

TEST_F(GivingSearchWritesTest, TheImportsRowsAreFoundAtOnce)
{
    LocalChurchRepository::ContributionInput imported = LocalChurchRepository::ContributionInput::of(gift("imp-ref-9"), QStringLiteral("IMPORT"));
    LocalChurchRepository::ContributionInput refused = imported;  // the same reference again: this row is refused
    const QList<LocalChurchRepository::BatchOutcome> outcomes = runTask(indexedRepo->insertContributions({imported, refused}));
    ASSERT_EQ(outcomes.size(), 2);
    ASSERT_TRUE(outcomes.at(0).number);
    ASSERT_TRUE(outcomes.at(1).refusal);
    const QList<qint64> hits = search("imp-ref-9");
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(search(qPrintable(*outcomes.at(0).number)), hits);

    // Imported members give imported gifts their names.
    const QList<LocalChurchRepository::BatchOutcome> members = runTask(indexedRepo->insertMembers({person("Zawadi", "Achieng")}));
    ASSERT_TRUE(members.at(0).number);
    const qint64 memberId = runTask(indexedRepo->members(QStringLiteral("all"), QStringLiteral("zawadi"), 30)).items.at(0).id;
    runTask(indexedRepo->insertContributions({LocalChurchRepository::ContributionInput::of(gift("imp-ref-10", memberId), QStringLiteral("IMPORT"))}));
    EXPECT_EQ(search("zawadi achieng").size(), 1);
    EXPECT_EQ(indexStatus(), Status::ready);
}

// An import indexes its rows a chunk at a time: the chunks kept are found, a chunk that failed
// leaves no entry and no name behind, and the connection's own writes are indexed again after.
TEST_F(GivingSearchWritesTest, AnImportsKeptChunksAreFoundAndAFailedChunkIsNot)
{
    using Input = LocalChurchRepository::ContributionInput;
    here("CREATE TEMP TRIGGER boom BEFORE INSERT ON main.contribution_lines WHEN NEW.amount = 9999 BEGIN SELECT RAISE(ABORT, 'disk on fire'); END");
    QList<Input> gifts;
    for (const char* reference : {"chunk-a-1", "chunk-a-2", "chunk-b-1", "chunk-b-2"})
        gifts << Input::of(gift(reference), QStringLiteral("IMPORT"));
    gifts[3].lines[0].amount = 9999;  // the second chunk fails at its last row, after its first is written
    const LocalChurchRepository::BatchResult saved = runTask(indexedRepo->insertContributions(gifts, {.chunkEnds = {2}}));
    EXPECT_TRUE(saved.stopped);
    ASSERT_EQ(saved.outcomes.size(), 2);
    const QList<qint64> kept = search("chunk-a");
    EXPECT_EQ(kept.size(), 2);
    EXPECT_EQ(search(qPrintable(*saved.outcomes.at(0).number)).size(), 1);
    EXPECT_EQ(search("chunk-b"), QList<qint64>{});
    here("DROP TRIGGER temp.boom");

    // Members whose ids gifts already name (the sync can leave such gifts) give those gifts their
    // names; the member of a failed chunk gives none.
    here("PRAGMA foreign_keys = OFF");
    here("INSERT INTO contributions (sync_id, number, member_id, date, status) SELECT 'orphan-' || k, 'PMT/2026/90000' || k, "
         "MAX(IFNULL((SELECT seq FROM sqlite_sequence WHERE name = 'members'), 0), (SELECT MAX(id) FROM members)) + k, '2026-03-10', 'posted' "
         "FROM (SELECT 1 AS k UNION ALL SELECT 3)");
    here("PRAGMA foreign_keys = ON");
    here("CREATE TEMP TRIGGER boom BEFORE INSERT ON main.members WHEN NEW.first_name = 'BOOM' BEGIN SELECT RAISE(ABORT, 'disk on fire'); END");
    const QList<NewMember> people = {person("Nekesa", "Wafula"), person("Baraka", "Wafula"), person("Chebet", "Rotich"), person("Boom", "Boom")};
    const LocalChurchRepository::BatchResult members = runTask(indexedRepo->insertMembers(people, {.chunkEnds = {2}}));
    EXPECT_TRUE(members.stopped);
    ASSERT_EQ(members.outcomes.size(), 2);
    EXPECT_EQ(search("nekesa wafula").size(), 1);
    EXPECT_EQ(search("chebet"), QList<qint64>{});
    here("DROP TRIGGER temp.boom");

    // After the batches every write of the connection is indexed by its triggers again.
    const qint64 later = runTask(indexedRepo->createContribution(gift("after-import-1"))).summary.id;
    EXPECT_EQ(search("after-import-1"), QList<qint64>{later});
    here("PRAGMA foreign_keys = OFF");
    here("INSERT INTO members (id, first_name, last_name, sync_id) SELECT member_id, 'CHEBET', 'ROTICH', 'chebet' FROM contributions "
         "WHERE sync_id = 'orphan-3'");
    here("PRAGMA foreign_keys = ON");
    EXPECT_EQ(search("chebet rotich").size(), 1);
    EXPECT_EQ(indexStatus(), Status::ready);
}

TEST_F(GivingSearchWritesTest, WritesOfAnyStatementOnTheFilesConnectionAreFoundAtOnce)
{
    // What the sync and other writers of the connection do in plain SQL, the index follows.
    here("UPDATE contributions SET reference = 'SYNCED-7' WHERE id = 5");
    EXPECT_EQ(search("synced-7"), QList<qint64>{5});
    here("UPDATE contributions SET number = 'PMT/2026/777777', date = '2026-03-01' WHERE id = 6");
    EXPECT_EQ(search("777777"), QList<qint64>{6});
    here("UPDATE contributions SET status = 'voided' WHERE id = 6");
    EXPECT_EQ(search("777777", "voided"), QList<qint64>{6});
    here("UPDATE contributions SET member_id = NULL, contributor_name = 'ROSE NDUTA' WHERE id = 7");
    EXPECT_EQ(search("rose nduta"), QList<qint64>{7});
    here("UPDATE contributions SET id = 100007 WHERE id = 7");
    EXPECT_EQ(search("rose nduta"), QList<qint64>{100007});
    here("DELETE FROM contributions WHERE id = 100007");
    EXPECT_EQ(search("rose nduta"), QList<qint64>{});
    // A member's row that goes, or comes back, changes the name its gifts show.
    here("INSERT INTO members (first_name, last_name, sync_id) VALUES ('OLIVE', 'ATIENO', 'olive')");
    here("UPDATE contributions SET member_id = (SELECT id FROM members WHERE sync_id = 'olive') WHERE id = 8");
    EXPECT_EQ(search("olive atieno"), QList<qint64>{8});
    here("PRAGMA foreign_keys = OFF");
    here("DELETE FROM members WHERE sync_id = 'olive'");
    EXPECT_EQ(search("olive atieno"), QList<qint64>{});
    here("INSERT INTO members (id, first_name, last_name, sync_id) SELECT member_id, 'OLIVE', 'ATIENO', 'olive2' FROM contributions WHERE id = 8");
    here("PRAGMA foreign_keys = ON");
    EXPECT_EQ(search("olive atieno"), QList<qint64>{8});
    EXPECT_EQ(indexStatus(), Status::ready);
}

// ---- an index that might be wrong is never used -------------------------------------------

TEST_F(GivingSearchTest, AnIndexFileThatIsMissingUnreadableOrOfAnotherFormatIsMadeAgain)
{
    writeChurch(400);
    const std::pair<const char*, std::function<void(const QString&)>> damages[] = {
        {"missing", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }},
        {"not a database",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray(8192, 'x'));
         }},
        {"another format",
         [](const QString& path) {
             SQLite::Database other(path.toStdString(), SQLite::OPEN_READWRITE);
             other.exec("PRAGMA user_version = 99");
         }},
    };
    for (const auto& [damage, apply] : damages) {
        SCOPED_TRACE(damage);
        openIndexed();
        closeIndexed();
        apply(indexPath());
        openIndexed();
        IndexWatch watch(indexed);
        EXPECT_EQ(found(QStringLiteral("smith")).size(), 30);
        EXPECT_EQ(found(QStringLiteral("pmt/2024")).size(), 30);
        EXPECT_TRUE(watch.used());
        closeIndexed();
    }
}

TEST_F(GivingSearchTest, AnIndexThatMatchesTheFileIsKeptFromOneRunToTheNext)
{
    writeChurch(400);
    openIndexed();
    here("INSERT INTO contributions (number, date, contributor_name, status, total, sync_id) "
         "VALUES ('PMT/2026/123456', '2026-03-01', 'KEPT GIVER', 'posted', 5, 'kept')");
    closeIndexed();
    {
        // A mark in the index file: it survives only if the file is not made again.
        SQLite::Database file(indexPath().toStdString(), SQLite::OPEN_READWRITE);
        file.exec("INSERT INTO state (key, value) VALUES ('mark', 1)");
    }
    openIndexed();
    IndexWatch watch(indexed);
    EXPECT_EQ(found(QStringLiteral("kept giver")).size(), 1);
    EXPECT_TRUE(watch.used());
    closeIndexed();
    SQLite::Database file(indexPath().toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(file.execAndGet("SELECT COUNT(*) FROM state WHERE key = 'mark'").getInt(), 1);
}

TEST_F(GivingSearchTest, AChurchFileChangedWhileTheProgramWasClosedIsIndexedAgain)
{
    writeChurch(400);
    const QString church = pathFor(QString::fromLatin1(kTenant));
    const QString backup = path(QStringLiteral("backup.db"));
    const std::pair<const char*, std::function<void()>> changes[] = {
        // Another program's edit: CHANGED-1 is there and the reference it replaced is not.
        {"another program's write", [&] { elsewhere("UPDATE contributions SET reference = 'CHANGED-1' WHERE id = 10"); }},
        // A copy from before CHANGED-1 put back: the reverse.
        {"an older copy put back",
         [&] {
             closeScanning();
             ASSERT_TRUE(QFile::remove(church));
             ASSERT_TRUE(QFile::copy(backup, church));
             openScanning();
         }},
    };
    openIndexed();
    closeIndexed();
    ASSERT_TRUE(QFile::copy(church, backup));
    for (const auto& [change, apply] : changes) {
        SCOPED_TRACE(change);
        openIndexed();
        closeIndexed();
        apply();
        openIndexed();
        IndexWatch watch(indexed);
        found(QStringLiteral("changed-1"));
        EXPECT_TRUE(watch.used());
        closeIndexed();
    }
}

TEST_F(GivingSearchTest, AnIndexLeftWithoutAProperEndIsMadeAgain)
{
    writeChurch(400);
    openIndexed();
    closeIndexed();
    openIndexed();  // trusted: from now on it may differ from what its last end recorded
    // The two files as a power cut would leave them while the program runs, the index
    // missing entries its last writes had not yet put on the disk.
    const QString crashed = path(QStringLiteral("crashed"));
    ASSERT_TRUE(QDir().mkpath(crashed));
    const QString church = QDir(crashed).filePath(QFileInfo(pathFor(QString::fromLatin1(kTenant))).fileName());
    ASSERT_TRUE(QFile::copy(pathFor(QString::fromLatin1(kTenant)), church));
    ASSERT_TRUE(QFile::copy(indexPath(), GivingSearchIndex::pathFor(church)));
    {
        SQLite::Database file(GivingSearchIndex::pathFor(church).toStdString(), SQLite::OPEN_READWRITE);
        file.exec("DELETE FROM giving_search WHERE rowid IN (SELECT rowid FROM giving_search ORDER BY rowid DESC LIMIT 50)");
    }
    closeIndexed();

    LocalDatabaseRegistry afterCrash(crashed, PresetChurches{});
    LocalDatabaseRegistry scanned(crashed, PresetChurches{});
    scanned.setGivingSearchIndex(false);
    indexed = runTask(afterCrash.open(QString::fromLatin1(kTenant)));
    waitForIndex();
    const auto a = list(*repositoryOn(indexed), QStringLiteral("pmt"));
    const auto b = list(*repositoryOn(runTask(scanned.open(QString::fromLatin1(kTenant)))), QStringLiteral("pmt"));
    EXPECT_EQ(ids(a), ids(b));
    EXPECT_EQ(a.total, b.total);
    indexed.reset();
}

TEST_F(GivingSearchTest, AWriteByAnotherProgramWhileOpenIsScannedUntilTheIndexIsMadeAgain)
{
    writeChurch(400);
    openIndexed();
    IndexWatch watch(indexed);
    found(QStringLiteral("changed-2"));
    EXPECT_TRUE(watch.used());

    elsewhere("UPDATE contributions SET reference = 'CHANGED-2' WHERE id = 11");
    EXPECT_EQ(found(QStringLiteral("changed-2")), QList<qint64>{11});
    EXPECT_FALSE(watch.used()) << "an index that may be wrong answered";
    waitForIndex();
    watch.used();
    EXPECT_EQ(found(QStringLiteral("changed-2")), QList<qint64>{11});
    EXPECT_TRUE(watch.used());
}

// ---- the build in steps --------------------------------------------------------------------

// A job of the test's own on a worker it made.
class IndexBuildJob final : public local_worker::Work {
public:
    explicit IndexBuildJob(std::function<void(std::optional<SQLite::Database>&)> job) : m_job(std::move(job)) {}
    void run(std::optional<SQLite::Database>& connection) override { m_job(connection); }

private:
    std::function<void(std::optional<SQLite::Database>&)> m_job;
};

struct SteppedIndexBuild {
    int steps = 0;
    int stepsBeforeTheJob = -1;  // the steps done when the job queued during the build ran
    bool jobSawItBuilding = false;
    QList<std::optional<GivingSearchIndex::Found>> searches;
};

// Every entry of an index file: the texts of each rowid, and each trigram with where it stands.
QStringList indexEntriesOf(const QString& indexFile)
{
    SQLite::Database file(indexFile.toStdString(), SQLite::OPEN_READWRITE);
    QStringList out;
    const auto add = [&](const char* sql) {
        SQLite::Statement q(file, sql);
        while (q.executeStep())
            out << QString::fromStdString(q.getColumn(0).getString());
    };
    add("SELECT rowid || '|' || quote(c0) || '|' || quote(c1) || '|' || quote(c2) || '|' || quote(c3) FROM giving_search_content ORDER BY rowid");
    file.exec("CREATE VIRTUAL TABLE temp.giving_search_instances USING fts5vocab(main, giving_search, instance)");
    add("SELECT quote(term) || '|' || doc || '|' || col || '|' || offset FROM temp.giving_search_instances ORDER BY term, doc, col, offset");
    file.exec("INSERT INTO giving_search (giving_search) VALUES ('integrity-check')");
    return out;
}

// Builds the index of a copy of the church file on a worker of its own, as the application's
// file does (each step background work, queued again after the last, asking the worker whether
// a job waits), in steps of `size`. An ordinary job is queued from the test's thread once step
// `queueAfterStep` has run, or in the middle of a step, at its `queueAtCheck`th look at the queue.
void buildStepped(const QString& church, GivingSearchIndex::StepSize size, int queueAfterStep, int queueAtCheck, SteppedIndexBuild& out)
{
    QSemaphore reached;
    QSemaphore queued;
    QSemaphore finished;
    int checks = 0;
    std::unique_ptr<GivingSearchIndex> index;
    LocalWorker worker;  // after the index: it ends, with every job, before the index does
    const auto job = [&] {
        return std::make_unique<IndexBuildJob>([&](std::optional<SQLite::Database>&) {
            out.stepsBeforeTheJob = out.steps;
            out.jobSawItBuilding = index->status() == Status::building;
        });
    };
    index = std::make_unique<GivingSearchIndex>(
        [&] {
            worker.postIdle(std::make_unique<IndexBuildJob>([&](std::optional<SQLite::Database>& connection) {
                index->step(*connection);
                ++out.steps;
                if (out.steps == queueAfterStep) {
                    reached.release();
                    queued.acquire();
                }
                if (index->status() != Status::building)
                    finished.release();
            }));
        },
        [&] {
            if (++checks == queueAtCheck)
                worker.post(job());
            return worker.hasQueued();
        });
    index->setStepSize(size);
    worker.post(std::make_unique<IndexBuildJob>([&](std::optional<SQLite::Database>& connection) {
        connection.emplace(church.toStdString(), SQLite::OPEN_READWRITE);
        index->open(*connection, church);
    }));
    if (queueAfterStep > 0) {
        ASSERT_TRUE(reached.tryAcquire(1, 20000)) << "the build never reached step " << queueAfterStep;
        worker.post(job());
        queued.release();
    }
    ASSERT_TRUE(finished.tryAcquire(1, 60000)) << "the index was not built";
    ASSERT_EQ(index->status(), Status::ready);
    QSemaphore searched;
    worker.post(std::make_unique<IndexBuildJob>([&](std::optional<SQLite::Database>& connection) {
        for (const char* term : {"SMITH", "PMT/2024", "MP-42X", "000", "S", "%", "ZZQX"})
            for (const auto status : {GivingSearchIndex::StatusFilter::any, GivingSearchIndex::StatusFilter::voided})
                out.searches << index->search(*connection, QString::fromUtf8(term), status, 3, 40);
        searched.release();
    }));
    ASSERT_TRUE(searched.tryAcquire(1, 20000));
}

// A build in steps of one gift, or in steps a waiting job cuts short, gives the very index one
// statement over all the gifts gives (every text, every trigram where it stands, every answer),
// and a job queued while it runs is taken up at the end of the step under way, not after the build.
TEST_F(GivingSearchTest, ABuildInStepsGivesTheSameIndexAndLetsAQueuedJobRunBetweenItsSteps)
{
    constexpr int gifts = 400;
    writeChurch(gifts);
    const auto copy = [&](const char* name) {
        const QString to = path(QString::fromLatin1(name));
        EXPECT_TRUE(QFile::copy(pathFor(QString::fromLatin1(kTenant)), to));
        return to;
    };
    const QString whole = copy("whole.db");
    SteppedIndexBuild inOne;
    buildStepped(whole, {.rowsPerRun = 1000000, .budgetMs = 3600000}, 0, 0, inOne);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(inOne.steps, 1);
    const QStringList entries = indexEntriesOf(GivingSearchIndex::pathFor(whole));
    EXPECT_GT(entries.size(), gifts * 20);

    struct Case {
        const char* what;
        const char* file;
        GivingSearchIndex::StepSize size;
        int queueAfterStep;
        int queueAtCheck;
        int stepsBeforeTheJob;
    };
    const Case cases[] = {
        // One gift a step; the job is queued between the 3rd and the 4th.
        {"one gift a step", "one-a-step.db", {.rowsPerRun = 1, .budgetMs = 0}, 3, 0, 3},
        // Steps of an hour; the job comes after the 5th gift of the first: that step ends there.
        {"a step cut short", "cut-short.db", {.rowsPerRun = 1, .budgetMs = 3600000}, 0, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = copy(c.file);
        SteppedIndexBuild stepped;
        buildStepped(file, c.size, c.queueAfterStep, c.queueAtCheck, stepped);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(stepped.stepsBeforeTheJob, c.stepsBeforeTheJob);
        EXPECT_TRUE(stepped.jobSawItBuilding);
        EXPECT_GT(stepped.steps, c.stepsBeforeTheJob) << "the build went on after the job";
        if (c.size.budgetMs == 0) {
            EXPECT_GT(stepped.steps, gifts);
        }
        EXPECT_EQ(indexEntriesOf(GivingSearchIndex::pathFor(file)), entries);
        ASSERT_EQ(stepped.searches.size(), inOne.searches.size());
        for (qsizetype i = 0; i < inOne.searches.size(); ++i) {
            ASSERT_TRUE(inOne.searches.at(i).has_value() && stepped.searches.at(i).has_value()) << "search " << i;
            EXPECT_EQ(stepped.searches.at(i)->total, inOne.searches.at(i)->total) << "search " << i;
            EXPECT_EQ(stepped.searches.at(i)->ids, inOne.searches.at(i)->ids) << "search " << i;
        }
    }
}

}  // namespace

// ---- terms no clerk types -------------------------------------------------------------------

// A NUL, a tab or another control character is a character like any other: it finds the gift
// whose texts hold it, never every gift, and the index stays trusted (a NUL once made it
// rebuild, and the scan then cut the term at the NUL).
TEST_F(GivingSearchWritesTest, ControlCharactersAreOrdinaryAndNeverDistrustTheIndex)
{
    const QString withNul = QStringLiteral("NUL") + QChar(u'\0') + QStringLiteral("REF");
    const QString withTab = QStringLiteral("TAB\tREF");
    const QString withBell = QStringLiteral("BEL") + QChar(u'\x07') + QStringLiteral("REF");
    qint64 nul = 0, tab = 0, bell = 0;
    for (auto [reference, id] : {std::pair{&withNul, &nul}, std::pair{&withTab, &tab}, std::pair{&withBell, &bell}}) {
        NewContribution c = gift("x");
        c.reference = *reference;
        *id = runTask(indexedRepo->createContribution(c)).summary.id;
    }
    struct Case {
        QString term;
        QList<qint64> found;
    };
    const Case cases[] = {
        {withNul, {nul}},
        {QStringLiteral("L") + QChar(u'\0') + QStringLiteral("R"), {nul}},
        {QString(QChar(u'\0')), {nul}},
        {QString(QChar(u'\0')) + QStringLiteral("smith"), {}},
        {QStringLiteral("smith") + QChar(u'\0'), {}},
        {withTab, {tab}},
        {QStringLiteral("B\tR"), {tab}},
        {withBell, {bell}},
        {QStringLiteral("\x01\x02\x03"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term.toStdString());
        EXPECT_EQ(found(c.term), c.found);
        EXPECT_EQ(indexStatus(), Status::ready);
    }
    watch->used();
    EXPECT_EQ(search("TAB\tR"), QList<qint64>{tab});
}

// A term is cut to the longest a search box takes in every store: a pasted page of text costs
// what a hundred characters do (32,767 took about a gigabyte in the index's query).
TEST_F(GivingSearchTest, ATermPastTheLongestIsCutToItAndTakesLittleMemory)
{
    writeChurch(300);
    openIndexed();
    NewContribution c{.contributorName = QStringLiteral("Walk In"),
                      .date = QDateTime(QDate(2026, 3, 14), QTime(9, 0), Qt::LocalTime),
                      .paymentMethodId = runTask(indexed->run([](SQLite::Database& db) {
                          return qint64(db.execAndGet("SELECT id FROM lookups WHERE kind = 'payment_method' AND code = '001'").getInt64());
                      })),
                      .lines = {{.fundId = runTask(indexed->run([](SQLite::Database& db) {
                                     return qint64(db.execAndGet("SELECT id FROM lookups WHERE kind = 'fund' AND code = '001'").getInt64());
                                 })),
                                 .amount = 100.0}}};
    const QString hundred = QStringLiteral("LONGREF").repeated(15).left(int(kMaxSearchLength));
    c.reference = hundred + QStringLiteral("TAIL");
    const qint64 id = runTask(indexedRepo->createContribution(c)).summary.id;
    for (const qsizetype length : {qsizetype(101), qsizetype(32767), qsizetype(1000000)}) {
        SCOPED_TRACE(length);
        // The first hundred characters match the gift; what follows would match nothing.
        const QString term = hundred + QString(length - hundred.size(), u'Z');
        bigxlsx::resetPeak();
        const qint64 before = bigxlsx::peakResident();
        EXPECT_EQ(found(term), QList<qint64>{id});
        const qint64 peak = bigxlsx::peakResident();
        if (before >= 0 && peak >= 0) {
            std::printf("a term of %lld characters: peak above start %.1f MB\n", qlonglong(length), double(peak - before) / 1e6);
            EXPECT_LT(double(peak - before) / 1e6, 64.0);
        }
    }
    EXPECT_EQ(indexStatus(), Status::ready);
    // Cut, never split: a character outside the BMP at the edge goes whole or not at all.
    const QString emoji = QString(kMaxSearchLength - 1, u'A') + QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(boundedSearch(emoji), QString(kMaxSearchLength - 1, u'A'));
    EXPECT_EQ(boundedSearch(hundred), hundred);
    EXPECT_EQ(boundedSearch(std::nullopt), std::nullopt);
}
