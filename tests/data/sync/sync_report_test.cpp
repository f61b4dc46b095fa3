// The reconciliation report and the descriptions of records.
#include "sync_rows.h"
#include "support/json_text.h"

namespace {

TEST(SyncDescriptions, EveryKindInItsOwnWordsWithAbsentPartsDropped)
{
    struct Case {
        const char* kind;
        const char* record;
        // Services show a sum: men 40, women 50, youth null and children 20 give "110 people",
        // with the 9 visitors left out. With no counts at all the text is "0 people", not a
        // dropped part.
        const char* text;
    } cases[] = {
        {"members", R"({"firstName":"JANE","middleName":null,"lastName":"WANJIKU","memberNumber":"MBR/1","phone":"254711000111"})",
         "JANE WANJIKU · MBR/1 · 254711000111"},
        {"members", R"({"firstName":"JANE","middleName":"","lastName":"DOE","memberNumber":null})", "JANE DOE"},
        {"contributions", R"({"number":"PMT/1","date":"2024-03-03","isAnonymous":true,"memberNumber":"MBR/1","total":1500.0,)"
                          R"("paymentMethod":"002","status":"posted"})",
         "PMT/1 · 2024-03-03 · ANONYMOUS · 1500.0 · 002 · posted"},
        {"contributions", R"({"number":"PMT/2","isAnonymous":false,"memberNumber":"MBR/1","contributorName":"X","total":1500.01})",
         "PMT/2 · MBR/1 · 1500.01"},
        {"contributions", R"({"number":"PMT/3","memberNumber":null,"contributorName":"WALK-IN","total":100000,"status":"draft"})",
         "PMT/3 · WALK-IN · 100000 · draft"},
        {"campaigns", R"({"name":"NEW SANCTUARY","fund":"006"})", "NEW SANCTUARY · 006"},
        {"pledges", R"({"number":"PLG/1","campaign":"NEW SANCTUARY","memberNumber":"MBR/1","amount":100000.0})",
         "PLG/1 · NEW SANCTUARY · MBR/1 · 100000.0"},
        {"groups", R"({"name":"CHOIR","code":null,"type":"FELLOWSHIP"})", "CHOIR · FELLOWSHIP"},
        {"groupMembers", R"({"memberNumber":"MBR/1","groupCode":"CHOIR"})", "MBR/1 · in · CHOIR"},
        {"groupMembers", R"({"memberNumber":"MBR/1","groupCode":null})", "MBR/1 · in · new group"},
        {"services", R"({"date":"2024-03-03","serviceType":"SUNDAY_1","men":40,"women":50,"youth":null,"children":20,"visitors":9})",
         "2024-03-03 · SUNDAY_1 · 110 people"},
        {"services", R"({"date":"2024-03-03"})", "2024-03-03 · 0 people"},
        {"followUps", R"({"memberNumber":"MBR/1","type":"ABSENTEE","dueDate":"2024-03-10","status":"open"})",
         "MBR/1 · ABSENTEE · 2024-03-10 · open"},
        {"documents", R"({"title":"Minutes","category":"MINUTES","memberNumber":null})", "Minutes · MINUTES · church"},
        {"documents", R"({"title":"Certificate","category":null,"memberNumber":"MBR/1"})", "Certificate · MBR/1"},
        {"sermons", R"({"title":"Hope","type":"DEVOTIONAL","date":"2024-03-05"})", "Hope · DEVOTIONAL · 2024-03-05"},
        {"visits", R"({"syncId":"abc","title":"x"})", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // The expected text is read as UTF-8 because the middle dot takes two bytes there; read as
        // Latin-1 it would become two characters and no joined text would match.
        EXPECT_EQ(SyncService::describe(QString::fromLatin1(c.kind), j(c.record)), QString::fromUtf8(c.text));
    }
}

// These texts appear in descriptions and differences, so a real number keeps a decimal part even
// when it is whole, and very large or small values are written out in full.
TEST(SyncDescriptions, RealsInTheirShortestExactFormWithoutExponent)
{
    EXPECT_EQ(SyncService::realText(1500.0), QStringLiteral("1500.0"));
    EXPECT_EQ(SyncService::realText(1500.01), QStringLiteral("1500.01"));
    EXPECT_EQ(SyncService::realText(100000.0), QStringLiteral("100000.0"));
    // The usual shortest form of this value has an exponent; here it must become a 1 with 21
    // zeros, followed by ".0".
    EXPECT_EQ(SyncService::realText(1e21), QStringLiteral("1000000000000000000000.0"));
    EXPECT_EQ(SyncService::realText(0.0000001), QStringLiteral("0.0000001"));
    EXPECT_EQ(SyncService::realText(-2.5), QStringLiteral("-2.5"));
    // A JSON integer stays without decimals, so a total sent as 100000 reads "100000" while
    // 100000.0 reads "100000.0".
    EXPECT_EQ(SyncService::numberText(Json(12)), QStringLiteral("12"));
}

// A paired row and its entry are compared by the rule of their kind first, and by server time only
// if that finds nothing. The first difference found is the one reported: a contribution posted
// here and voided on the server gives the status text, although its totals of 1500.0 and 10 differ
// too.
TEST(SyncDifferences, PairedCopiesComparedKindByKind)
{
    struct Case {
        const char* name;
        const char* kind;
        const char* local;
        // The entry is in the manifest's form, where field names can differ from the local record:
        // a pledge's local amount is held against the entry's total, and a service's four counts
        // against one total.
        const char* entry;
        // No value means that the copies agree or cannot be compared, as with a total sent as text
        // or a local row without a server time. The texts show the amounts unrounded, so 10.004
        // and 10.006 stay visible as such. People are cut to whole numbers: 118.9 is shown as 118,
        // against 40 + 50 + 10 + 20 = 120.
        std::optional<QString> difference;
    } cases[] = {
        {"totals within half a cent", "contributions", R"({"status":"posted","total":1500.0})", R"({"status":"posted","total":1500.004})",
         std::nullopt},
        {"totals apart", "contributions", R"({"status":"posted","total":1500.0})", R"({"status":"posted","total":1500.01})",
         QStringLiteral("app: 1500.0, church DB: 1500.01")},
        // Compared to the cent by the money rule, not by a tolerance of their own: 10.004 and
        // 10.006 show as 10.00 and 10.01, and binary dust of a sum is no difference.
        {"totals that show other cents", "contributions", R"({"status":"posted","total":10.004})", R"({"status":"posted","total":10.006})",
         QStringLiteral("app: 10.004, church DB: 10.006")},
        {"a half cent on the server", "contributions", R"({"status":"posted","total":1500.0})", R"({"status":"posted","total":1500.005})",
         QStringLiteral("app: 1500.0, church DB: 1500.005")},
        {"a server's sum with binary dust", "pledges", R"({"amount":1.0})", R"({"total":0.9999999999999999})", std::nullopt},
        {"totals apart, the server's below", "contributions", R"({"status":"posted","total":1500.0})",
         R"({"status":"posted","total":1499})", QStringLiteral("app: 1500.0, church DB: 1499.0")},
        {"the status before the totals", "contributions", R"({"status":"posted","total":1500.0})", R"({"status":"voided","total":10})",
         QStringLiteral("app: posted, church DB: voided")},
        {"a total that is no number", "contributions", R"({"status":"posted","total":1500.0})", R"({"status":"posted","total":"1"})",
         std::nullopt},
        {"a pledge's amount", "pledges", R"({"amount":12000.0})", R"({"total":12500})", QStringLiteral("app: 12000.0, church DB: 12500.0")},
        {"a follow-up open by default", "followUps", R"({"status":null})", R"({"status":"open"})", std::nullopt},
        {"a follow-up done on the server", "followUps", R"({"status":"open"})", R"({"status":"done"})",
         QStringLiteral("app: open, church DB: done")},
        {"a membership left here", "groupMembers", R"({"leftOn":"2024-01-01"})", R"({"status":"active"})",
         QStringLiteral("app: left, church DB: active")},
        {"a membership active on both", "groupMembers", R"({"leftOn":null})", R"({"status":"active"})", std::nullopt},
        {"visitors and new converts are not counted", "services", R"({"men":40,"women":50,"youth":10,"children":20,"visitors":7})",
         R"({"total":120})", std::nullopt},
        {"people counted apart", "services", R"({"men":40,"women":50,"youth":10,"children":20})", R"({"total":118.9})",
         QStringLiteral("app: 120 people, church DB: 118")},
        {"a server change 1.5 s after", "members", R"({"_serverUpdatedAt":"2024-03-01T09:00:00.000Z"})",
         R"({"updatedAt":"2024-03-01T09:00:01.500Z"})", std::nullopt},
        {"a server change 2.5 s after", "members", R"({"_serverUpdatedAt":"2024-03-01T09:00:00.000Z"})",
         R"({"updatedAt":"2024-03-01T09:00:02.500Z"})", QStringLiteral("changed in the church database")},
        {"never seen a server time", "campaigns", R"({"_serverUpdatedAt":null})", R"({"updatedAt":"2024-03-01T09:00:02.500Z"})",
         std::nullopt},
        {"a kind's own test comes first", "contributions", R"({"status":"draft","_serverUpdatedAt":"2024-03-01T09:00:00Z"})",
         R"({"status":"posted","updatedAt":"2024-03-02T00:00:00Z"})", QStringLiteral("app: draft, church DB: posted")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server time is allowed a small lead over the one stored locally: 1.5 seconds later
        // is no difference, 2.5 seconds later is one.
        EXPECT_EQ(SI::difference(QString::fromLatin1(c.kind), j(c.local), j(c.entry)), c.difference);
    }
}

// Seeds the same phone church as the match tests, so the expected counts and descriptions below
// depend on the rows of seedPhoneChurch. A change to that seed can shift them.
class SyncReportTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        seedPhoneChurch([this](const QString& sql) { exec(sql); });
    }

    // Finds a section by its label and returns a reference into the report, which must therefore
    // outlive its use and not be reassigned meanwhile.
    const SyncSection& section(const SyncReport& report, const char* label)
    {
        for (const SyncSection& s : report.sections) {
            if (s.label == QString::fromUtf8(label))
                return s;
        }
        // Static, so that the reference returned for an unknown label stays valid. ADD_FAILURE
        // marks the test as failed but does not stop it, and the caller goes on with this empty
        // section.
        static const SyncSection none;
        ADD_FAILURE() << "no section " << label;
        return none;
    }
};

// Each seeded state should land in one list of its section: changed here, different on the server,
// missing on either side, or deleted on either side. The totals at the end then add up the
// sections.
TEST_F(SyncReportTest, EachSectionSortsItsRowsByWhereTheyStand)
{
    // The member changed here since its sync; the campaign is unchanged but the server's copy
    // is newer; a synced service that the server no longer has; the rest is new here. The
    // server also has a group of its own and one pending deletion waits for sermons.
    church().add(QStringLiteral("members"), parsed(R"({"firstName":"JANE"})"), QStringLiteral("m1-sync"), QStringLiteral("2024-03-05T00:00:00Z"));
    church().add(QStringLiteral("campaigns"), parsed(R"({"name":"NEW SANCTUARY"})"), QStringLiteral("c1-sync"), QStringLiteral("2024-03-05T00:00:00Z"));
    // Neither the sync id nor the code YOUTH fits the local CHOIR, so one unpaired group is left
    // on each side.
    church().add(QStringLiteral("groups"), parsed(R"({"code":"YOUTH","name":"YOUTH"})"), QStringLiteral("server-group"));
    // A sync time marks the service as known to the server before. As no service is added on the
    // server, its absence there now reads as a deletion and not as a new local row.
    exec(QStringLiteral("UPDATE services SET synced_at = '2024-03-02T08:00:00.000Z'"));
    exec(QStringLiteral("INSERT INTO deletions (entity, sync_id, deleted_at) VALUES ('sermons', 'old', '2024-03-01T00:00:00.000Z')"));

    const SyncReport report = runTask(service->recon());
    // Ends the test on a wrong count, before sections are looked up.
    ASSERT_EQ(report.sections.size(), 10);
    QStringList labels;
    for (const SyncSection& s : report.sections)
        labels << s.label;
    // The order is part of what is checked, and the next test relies on it when it takes sections
    // by position.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Members"), QStringLiteral("Pledge campaigns"), QStringLiteral("Groups"),
                                   QStringLiteral("Group memberships"), QStringLiteral("Pledges"), QStringLiteral("Contributions"),
                                   QStringLiteral("Services (attendance)"), QStringLiteral("Follow-ups"), QStringLiteral("Documents"),
                                   QStringLiteral("Sermons & devotionals")}));

    const SyncSection& members = section(report, "Members");
    EXPECT_EQ(members.localCount, 1);
    EXPECT_EQ(members.serverCount, 1);
    EXPECT_EQ(members.matched, 1);
    // The description is built from the local row, which has the full name; the server's copy
    // holds just "JANE".
    EXPECT_EQ(members.changedInApp, QStringList{QStringLiteral("JANE WANJIKU · MBR/2020/000001 · 254711000111")});
    // The server's copy of this member carries a newer time as well, but a row changed here is
    // listed under changedInApp and not a second time as a difference.
    EXPECT_TRUE(members.differences.isEmpty());
    EXPECT_FALSE(members.atPar());

    const SyncSection& campaigns = section(report, "Pledge campaigns");
    // A difference is the record's description, a dash and the text that SI::difference gave.
    EXPECT_EQ(campaigns.differences, QStringList{QStringLiteral("NEW SANCTUARY · 006 — changed in the church database")});
    EXPECT_TRUE(campaigns.changedInApp.isEmpty());

    const SyncSection& groups = section(report, "Groups");
    EXPECT_EQ(groups.missingOnServer, QStringList{QStringLiteral("CHOIR · CHOIR · FELLOWSHIP")});
    // What the app lacks is given as a number, while rows missing on the server are listed by
    // description.
    EXPECT_EQ(groups.missingInApp, 1);
    EXPECT_EQ(groups.matched, 0);

    const SyncSection& services = section(report, "Services (attendance)");
    EXPECT_EQ(services.deletedOnServer, QStringList{QStringLiteral("2024-03-03 · SUNDAY_1 · 120 people")});
    // A synced row gone from the server must not also be offered as new.
    EXPECT_TRUE(services.missingOnServer.isEmpty());

    const SyncSection& sermons = section(report, "Sermons & devotionals");
    // This comes from the row put into deletions above. The two seeded sermons are separate from
    // it: they were never synced and count as missing on the server.
    EXPECT_EQ(sermons.deletedInApp, 1);
    EXPECT_EQ(sermons.missingOnServer.size(), 2);

    EXPECT_EQ(report.changedInApp(), 1);
    EXPECT_EQ(report.differences(), 1);
    EXPECT_EQ(report.deletedOnServer(), 1);
    EXPECT_EQ(report.missingInApp(), 1);
    EXPECT_EQ(report.deletedInApp(), 1);
    // groups, memberships, pledges, contributions, follow-ups, two documents, two sermons
    EXPECT_EQ(report.missingOnServer(), 9);
    EXPECT_FALSE(report.atPar());
}

TEST_F(SyncReportTest, OnlyAPendingDeletionKeepsTheChurchOffPar)
{
    // Rows that refer to others go first, such as contribution lines before contributions,
    // memberships before groups and pledges before campaigns, with members last. The at-par check
    // that follows also depends on these direct deletes leaving nothing pending.
    exec(QStringLiteral("DELETE FROM contribution_lines; DELETE FROM contributions; DELETE FROM follow_ups; DELETE FROM documents; "
                        "DELETE FROM group_members; DELETE FROM pledges; DELETE FROM groups; DELETE FROM services; DELETE FROM sermons; "
                        "DELETE FROM campaigns; DELETE FROM members"));
    SyncReport report = runTask(service->recon());
    // Nothing on either side counts as par, so the pending deletion added next is the one thing
    // that can change the result.
    EXPECT_TRUE(report.atPar());
    exec(QStringLiteral("INSERT INTO deletions (entity, sync_id, deleted_at) VALUES ('groups', 'g', '2024-03-01T00:00:00.000Z')"));
    report = runTask(service->recon());
    // A kind with nothing pending is absent from the hash and not present with 0, since the
    // comparison is with the whole hash.
    EXPECT_EQ(runTask(SI::pendingDeletions(*service)), (QHash<QString, int>{{QStringLiteral("groups"), 1}}));
    // Position 2 is Groups and position 1 is Pledge campaigns, in the order checked by the test
    // above. The deletion affects its own section, and that one section is enough to take the
    // whole report off par.
    EXPECT_FALSE(report.sections.at(2).atPar());
    EXPECT_TRUE(report.sections.at(1).atPar());
    EXPECT_FALSE(report.atPar());
}

}  // namespace
