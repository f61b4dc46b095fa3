// What the sync writes is found by the giving list's search at once, from the search index.
#include "sync_run_fixture.h"

#include "data/local/giving_search_kit.h"
#include "data/repositories/local/local_church_repository.h"

#include <gtest/gtest.h>

namespace {

// Each test puts records in the test church server, syncs them into the phone's database and then
// asks a LocalChurchRepository on that same database for them. The base class has to set up first,
// because the wait for the giving search, the repository and the watch all take its database.
// Teardown runs the other way: the watch and the repository let go before the base class ends.
class SyncSearchTest : public SyncRunTest {
protected:
    void SetUp() override
    {
        SyncRunTest::SetUp();
        waitForGivingSearch(database);
        repo = std::make_shared<LocalChurchRepository>(database, kSyncAdmin, LocalChurchRepository::DocumentDownload{}, clock);
        watch.emplace(database);
    }
    void TearDown() override
    {
        watch.reset();
        repo.reset();
        SyncRunTest::TearDown();
    }

    // The numbers of the gifts found, answered by the index.
    QStringList numbers(const char* term)
    {
        QStringList out;
        for (const ContributionSummary& s : runTask(repo->contributions(QString::fromUtf8(term), 0, QStringLiteral("all"), 30)).items)
            out << s.number;
        // Checked for an empty answer too: "nothing found" counts only when the index said so.
        EXPECT_TRUE(watch->used()) << "the index did not answer " << term;
        return out;
    }
    // A change of a server record, later than anything the phone has seen.
    void changeOnServer(const char* kind, const char* syncId, const char* key, const char* value)
    {
        // The record is edited in place through this pointer, so the next sync meets the changed
        // fields.
        TestSyncRecord* r = church().find(QString::fromLatin1(kind), QString::fromLatin1(syncId));
        ASSERT_NE(r, nullptr);
        r->fields[key] = value;
        // The minutes add up over the calls: the first change is stamped one minute ahead of now,
        // the second two, so a later change carries the later time.
        r->updatedAt = QDateTime::currentDateTimeUtc().addSecs(60 * ++m_minutes).toString(Qt::ISODateWithMs);
    }

    std::shared_ptr<LocalChurchRepository> repo;
    std::optional<IndexWatch> watch;

private:
    int m_minutes = 0;
};

TEST_F(SyncSearchTest, RecordsTheSyncBringsOrChangesAreFoundAtOnce)
{
    // The gift below names its giver only by "srv-m". A search for "peter otieno" can therefore
    // find it only through this member's record.
    church().add(QStringLiteral("members"), parsed(R"({"memberNumber":"MBR/2023/000050","firstName":"PETER","lastName":"OTIENO"})"), QStringLiteral("srv-m"));
    church().add(QStringLiteral("contributions"),
                 parsed(R"({"number":"PMT/2023/000009","date":"2024-03-09","status":"posted","total":50,"reference":"QX7TRIGRAM",)"
                        R"("memberSyncId":"srv-m","lines":[{"fund":"001","amount":50}]})"),
                 QStringLiteral("srv-k"));
    EXPECT_EQ(syncNow().problems, QStringList());
    // The reference is stored in capitals and searched in small letters.
    EXPECT_EQ(numbers("qx7trigram"), QStringList{QStringLiteral("PMT/2023/000009")});
    EXPECT_EQ(numbers("peter otieno"), QStringList{QStringLiteral("PMT/2023/000009")});

    changeOnServer("contributions", "srv-k", "reference", "NEWREF55");
    // The gift's own fields hold no name, so this change has to reach the gift's search entry
    // through its member.
    changeOnServer("members", "srv-m", "lastName", "WANJALA");
    EXPECT_EQ(syncNow().problems, QStringList());
    // The old words must be gone as well as the new ones found; an entry added beside the old one
    // would fail here.
    EXPECT_EQ(numbers("qx7trigram"), QStringList());
    EXPECT_EQ(numbers("newref55"), QStringList{QStringLiteral("PMT/2023/000009")});
    EXPECT_EQ(numbers("otieno"), QStringList());
    EXPECT_EQ(numbers("peter wanjala"), QStringList{QStringLiteral("PMT/2023/000009")});
    EXPECT_EQ(runTask(database->givingSearchStatus()), GivingSearchIndex::Status::ready);
}

}  // namespace
