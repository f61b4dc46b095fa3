/*
 * Checks the rows a new church file starts with: its meta values, the numbered code lists in
 * lookups and, for a church on the preset list, one administrator. Opening the file writes these
 * rows, so a test that needs presets must set them before its first open. Most checks then read
 * the tables with SQL, while meta values also go through the database's own asynchronous reader.
 * The last test covers the parsing of the preset list and needs no file.
 */
#include "local_db_fixture.h"

#include <gtest/gtest.h>

namespace {

class LocalSeedTest : public LocalDbTest {};

TEST_F(LocalSeedTest, NewFileHoldsItsMetaRows)
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    // The mixed case is deliberate input: the tenant must come out in lower case and the church
    // name in upper case.
    auto db = open(QStringLiteral("Grace-Church"));
    SQLite::Database sql = direct(db);

    EXPECT_EQ(strings(sql, "SELECT key FROM meta ORDER BY rowid"),
              QStringList({"schema_version", "tenant", "church_name", "device_id", "base_currency", "created_at"}));
    EXPECT_EQ(runTask(db->meta("schema_version")), QStringLiteral("2"));
    EXPECT_EQ(runTask(db->meta("tenant")), QStringLiteral("grace-church"));
    EXPECT_EQ(runTask(db->meta("church_name")), QStringLiteral("GRACE-CHURCH"));
    EXPECT_EQ(runTask(db->meta("base_currency")), QStringLiteral("KES"));
    // A missing key becomes an empty string, whose size of 0 fails the check. Only the length is
    // tested, not the value.
    EXPECT_EQ(runTask(db->meta("device_id")).value_or(QString()).size(), 36);

    const auto created = parseTimestamp(runTask(db->meta("created_at")).value_or(QString()));
    // Must stop the test here, since the lines below dereference the optional.
    ASSERT_TRUE(created.has_value());
    EXPECT_GE(*created, before);
    EXPECT_LE(*created, QDateTime::currentDateTimeUtc());
}

// Other rows refer to lookups by id, so the numbering is part of what a new file promises. Adding
// an entry to one list shifts the ids of every later list and changes both totals at the end.
TEST_F(LocalSeedTest, CodeListsAreNumberedInKindOrder)
{
    auto db = open(QStringLiteral("grace"));
    SQLite::Database sql = direct(db);

    // Kinds in the order written, each with its size; ids run on without gaps.
    const std::pair<const char*, int> kinds[] = {
        {"fund", 15},          {"payment_method", 5},    {"currency", 6},   {"gender", 2},
        {"marital_status", 4}, {"member_status", 4},     {"membership_type", 5}, {"campus", 1},
        {"frequency", 5},      {"pledge_status", 3},     {"group_type", 5}, {"group_role", 5},
        {"service_type", 6},   {"document_category", 12}, {"sermon_type", 2}, {"sermon_topic", 18},
        {"follow_up_type", 6},
    };
    // Runs on across the kinds while position starts again for each: the funds take ids 1 to 15,
    // so the first payment method must have id 16 and sort_order 1.
    int nextId = 1;
    for (const auto& [kind, size] : kinds) {
        SCOPED_TRACE(kind);
        SQLite::Statement q(sql, "SELECT id, sort_order FROM lookups WHERE kind = ? ORDER BY id");
        q.bind(1, kind);
        int position = 0;
        while (q.executeStep()) {
            EXPECT_EQ(q.getColumn(0).getInt(), nextId++);
            EXPECT_EQ(q.getColumn(1).getInt(), ++position);
        }
        EXPECT_EQ(position, size);
    }
    // The sizes above add up to 104, so an equal row count rules out a kind that is not listed.
    EXPECT_EQ(count(sql, "SELECT COUNT(*) FROM lookups"), 104);
    EXPECT_EQ(count(sql, "SELECT MAX(id) FROM lookups"), 104);
    // This church is on no preset list, so it starts without an account.
    EXPECT_EQ(count(sql, "SELECT COUNT(*) FROM users"), 0);
}

TEST_F(LocalSeedTest, SampleRowsAreStoredExactly)
{
    auto db = open(QStringLiteral("grace"));
    struct Row {
        int id;
        const char* kind;
        const char* code;
        const char* name;
        const char* extra;  // nullptr: NULL
        int active;
    };
    // The ids follow from the list sizes: 80 rows come before sermon_topic, so its code 013 has id
    // 93. The extra column is compared as text, so key order, spacing and number format in the
    // JSON all count.
    const Row rows[] = {
        {1, "fund", "001", "TITHE", nullptr, 1},
        {12, "fund", "012", "CHILDREN'S MINISTRY", nullptr, 1},
        {17, "payment_method", "002", "PAYBILL", R"({"requiresReference":true,"isMobileMoney":true})", 1},
        {21, "currency", "KES", "KENYAN SHILLING", R"({"symbol":"KSh","exchangeRate":1,"isBase":true})", 1},
        {23, "currency", "GBP", "BRITISH POUND", R"({"symbol":"£","exchangeRate":172,"isBase":false})", 1},
        {25, "currency", "UGX", "UGANDAN SHILLING", R"({"symbol":"USh","exchangeRate":0.035,"isBase":false,"inactive":true})", 0},
        {26, "currency", "TZS", "TANZANIAN SHILLING", R"({"symbol":"TSh","exchangeRate":0.05,"isBase":false,"inactive":true})", 0},
        {33, "member_status", "ACTIVE", "ACTIVE", R"({"countsAsActive":true,"isDefault":true})", 1},
        {38, "membership_type", "ADHERENT", "ADHERENT", nullptr, 1},
        {43, "frequency", "ONCE", "ONE-OFF", R"({"isDefault":true})", 1},
        {57, "group_role", "LEADER", "LEADER", R"({"isLeadership":true})", 1},
        {65, "service_type", "OVERNIGHT", "OVERNIGHT PRAYER (KESHA)", nullptr, 1},
        {73, "document_category", "LETTER", "LETTERS", R"({"forMembers":true,"forChurch":true})", 1},
        {75, "document_category", "POLICY", "POLICIES & CONSTITUTION", R"({"forMembers":false,"forChurch":true})", 1},
        {79, "sermon_type", "SERMON", "SERMON", R"({"isSermon":true,"isDevotional":false,"isDefault":true})", 1},
        {93, "sermon_topic", "013", "GIVING & STEWARDSHIP", nullptr, 1},
        {104, "follow_up_type", "COUNSELLING", "COUNSELLING", nullptr, 1},
    };
    SQLite::Database file = direct(db);
    SQLite::Statement q(file, "SELECT id, name, extra, is_active FROM lookups WHERE kind = ? AND code = ?");
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " " + row.code);
        // SQLite refuses new bindings on a statement that has been stepped and not reset. One step
        // per row is enough, since kind and code together are unique.
        q.reset();
        q.bind(1, row.kind);
        q.bind(2, row.code);
        ASSERT_TRUE(q.executeStep());
        EXPECT_EQ(q.getColumn(0).getInt(), row.id);
        EXPECT_EQ(q.getColumn(1).getString(), row.name);
        // Reading NULL as a string gives an empty one, so NULL is tested for itself to tell the
        // two apart.
        if (row.extra == nullptr)
            EXPECT_TRUE(q.getColumn(2).isNull());
        else
            EXPECT_EQ(q.getColumn(2).getString(), row.extra);
        EXPECT_EQ(q.getColumn(3).getInt(), row.active);
    }
    // These are the two inactive currencies sampled above, UGX and TZS, so no other entry may
    // start inactive.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM lookups WHERE is_active = 0"), 2);
}

TEST_F(LocalSeedTest, PresetChurchGetsOneAdministratorWithTheConfiguredPassword)
{
    // Has to come before open, which creates the account along with the file. The padded,
    // mixed-case text also shows that "Hope" below is matched with " HOPE" here.
    setPresets(PresetChurches::fromText(QStringLiteral(" Grace , HOPE"), QStringLiteral("Opening Day 2026")));
    auto db = open(QStringLiteral("Hope"));

    SQLite::Database file = direct(db);
    SQLite::Statement q(file, "SELECT user_name, display_name, password_salt, password_hash, is_admin, is_active FROM users");
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getString(), "Admin@hope");
    EXPECT_EQ(q.getColumn(1).getString(), "Admin");
    const QString salt = QString::fromStdString(q.getColumn(2).getString());
    const QString hash = QString::fromStdString(q.getColumn(3).getString());
    EXPECT_EQ(salt.size(), 24);
    EXPECT_EQ(q.getColumn(4).getInt(), 1);
    EXPECT_EQ(q.getColumn(5).getInt(), 1);
    // A second step without a row proves there is exactly one account.
    EXPECT_FALSE(q.executeStep());

    EXPECT_TRUE(LocalDatabase::verifyPassword(QStringLiteral("Opening Day 2026"), salt, hash));
    // Differs from the configured password only in case, which must be enough to refuse it.
    EXPECT_FALSE(LocalDatabase::verifyPassword(QStringLiteral("opening day 2026"), salt, hash));

    EXPECT_EQ(count(open(QStringLiteral("faith")), "SELECT COUNT(*) FROM users"), 0);
}

TEST_F(LocalSeedTest, NoPresetAccountWithoutAPassword)
{
    // Being on the list is not enough: the church is named here, but no password comes with it.
    setPresets(PresetChurches::fromText(QStringLiteral("grace"), QString()));
    EXPECT_EQ(count(open(QStringLiteral("grace")), "SELECT COUNT(*) FROM users"), 0);
}

TEST(PresetChurchesTest, KeysAreReadFromCommaSeparatedText)
{
    // The text splits into five pieces. Blank ones are dropped, the rest trimmed and put in lower
    // case, and the second "grace" is left out, so two keys remain in the order they first
    // appeared.
    const PresetChurches presets = PresetChurches::fromText(QStringLiteral("  Grace, ,hope ,GRACE,"), QStringLiteral("pw"));
    EXPECT_EQ(presets.tenants, QStringList({"grace", "hope"}));
    EXPECT_TRUE(presets.contains(QStringLiteral("HOPE")));
    EXPECT_FALSE(presets.contains(QStringLiteral("")));
    EXPECT_TRUE(PresetChurches::fromText(QString(), QString()).tenants.isEmpty());
}

}  // namespace
