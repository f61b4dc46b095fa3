/*
 * Fills a new church file with its first rows: identifying meta entries, the code lists the rest
 * of the program picks from and, where the conditions hold, one administrator account. seed drives
 * the work and hands each list to a shared helper that turns literal rows into inserts, with the
 * order in the source becoming the stored sort order. The content lists are reachable on their own
 * as well, so they can be added to a file that already exists. The functions here share no state
 * except the database handle; a failing statement throws, which leaves undoing the earlier rows to
 * the caller's transaction.
 */
#include "data/local/local_seed.h"

#include "data/local/local_database.h"

#include <nlohmann/json.hpp>

#include <initializer_list>

namespace {

// One code-list row; `extra` is the stored JSON text, written out literally so its keys
// keep the order the server and the screens expect, or nullptr for a row without flags.
struct LookupRow {
    // The fields are unowned pointers; the rows here pass string literals, which live as long as
    // the program.
    const char* code;
    const char* name;
    const char* extra = nullptr;
};

// Derives the is_active column from the same JSON that is stored, so the flag is written in one
// place. The UGX row carries "inactive":true and gives true; the KES row has no such key and gives
// false. Malformed JSON throws from parse and ends the seeding.
bool flaggedInactive(const char* extra)
{
    // A null pointer must not reach the JSON parser; a row without flags counts as active.
    if (extra == nullptr)
        return false;
    const auto flags = nlohmann::json::parse(extra);
    const auto it = flags.find("inactive");
    // The type check comes before get<bool>, which throws on a value that is not a boolean; such a
    // value reads as not inactive.
    return it != flags.end() && it->is_boolean() && it->get<bool>();
}

// Inserts one list under its kind, compiling the statement once and running it again for each row.
// Rows the database rejects as duplicates are skipped silently by OR IGNORE, so an existing row
// keeps its own name, flags and order.
void addLookups(SQLite::Database& db, const char* kind, std::initializer_list<LookupRow> rows)
{
    SQLite::Statement insert(db,
                             "INSERT OR IGNORE INTO lookups (kind, code, name, extra, is_active, sort_order) "
                             "VALUES (?, ?, ?, ?, ?, ?)");
    // Counts from 1 in each call and moves on even when a row is skipped, so a row's number is its
    // place in the source list: KES gets 1, USD 2, GBP 3. Inserting a row in the middle shifts the
    // numbers of those after it, though only in files seeded from then on.
    int position = 0;
    for (const LookupRow& row : rows) {
        // SQLite refuses new bindings on a statement that has run until it is reset, and a reset
        // alone keeps the old values.
        insert.reset();
        insert.clearBindings();
        insert.bind(1, kind);
        insert.bind(2, row.code);
        insert.bind(3, row.name);
        // The one-argument bind stores SQL NULL. In membership_type, ADHERENT follows MEMBER and
        // must not inherit its isDefault flag.
        if (row.extra != nullptr)
            insert.bind(4, row.extra);
        else
            insert.bind(4);
        insert.bind(5, flaggedInactive(row.extra) ? 0 : 1);
        insert.bind(6, ++position);
        insert.exec();
    }
}

// Uses a plain INSERT, unlike the lookups, so a constraint conflict throws instead of being passed
// over.
void addMeta(SQLite::Database& db, const char* key, const QString& value)
{
    SQLite::Statement insert(db, "INSERT INTO meta (key, value) VALUES (?, ?)");
    insert.bind(1, key);
    // The temporary string ends with this statement; bind keeps its own copy for the exec that
    // follows.
    insert.bind(2, value.toStdString());
    insert.exec();
}

void addCodeLists(SQLite::Database& db)
{
    addLookups(db, "fund",
               {{"001", "TITHE"},
                {"002", "FIRST FRUITS"},
                {"003", "OFFERINGS"},
                {"004", "THANKSGIVING"},
                {"005", "SACRIFICE"},
                {"006", "BUILDING FUND"},
                {"007", "MISSIONARY FUND"},
                {"008", "CHARITY"},
                {"009", "PASTORAL APPRECIATION"},
                {"010", "LOVE OFFERING"},
                {"011", "YOUTH MINISTRY"},
                {"012", "CHILDREN'S MINISTRY"},
                {"013", "DEBT REDUCTION FUND"},
                {"014", "EDUCATION FUND"},
                {"015", "DISASTER RELIEF FUND"}});
    addLookups(db, "payment_method",
               {{"001", "CASH", R"({"requiresReference":false,"isMobileMoney":false})"},
                {"002", "PAYBILL", R"({"requiresReference":true,"isMobileMoney":true})"},
                {"003", "MOBILE NUMBER", R"({"requiresReference":true,"isMobileMoney":true})"},
                {"004", "CHEQUE", R"({"requiresReference":true,"isMobileMoney":false})"},
                {"005", "BANK TRANSFER", R"({"requiresReference":true,"isMobileMoney":false})"}});
    // Rates are units of the base currency for one unit of the row's currency: 100 USD at 129 make
    // 12900 KES, and 100 UGX at 0.035 make 3.5 KES. The symbols include non-ASCII characters and
    // the JSON parser rejects invalid UTF-8, so this source has to stay saved as UTF-8.
    addLookups(db, "currency",
               {{"KES", "KENYAN SHILLING", R"({"symbol":"KSh","exchangeRate":1,"isBase":true})"},
                {"USD", "US DOLLAR", R"({"symbol":"$","exchangeRate":129,"isBase":false})"},
                {"GBP", "BRITISH POUND", R"({"symbol":"£","exchangeRate":172,"isBase":false})"},
                {"EUR", "EURO", R"({"symbol":"€","exchangeRate":150,"isBase":false})"},
                {"UGX", "UGANDAN SHILLING", R"({"symbol":"USh","exchangeRate":0.035,"isBase":false,"inactive":true})"},
                {"TZS", "TANZANIAN SHILLING", R"({"symbol":"TSh","exchangeRate":0.05,"isBase":false,"inactive":true})"}});
    addLookups(db, "gender", {{"M", "MALE"}, {"F", "FEMALE"}});
    addLookups(db, "marital_status", {{"001", "SINGLE"}, {"002", "MARRIED"}, {"003", "DIVORCED"}, {"004", "WIDOWED"}});
    addLookups(db, "member_status",
               {{"ACTIVE", "ACTIVE", R"({"countsAsActive":true,"isDefault":true})"},
                {"INACTIVE", "INACTIVE", R"({"countsAsActive":false})"},
                {"DECEASED", "DECEASED", R"({"countsAsActive":false})"},
                {"TRANSFERRED", "TRANSFERRED", R"({"countsAsActive":false})"}});
    addLookups(db, "membership_type",
               {{"MEMBER", "MEMBER", R"({"isDefault":true})"},
                {"ADHERENT", "ADHERENT"},
                {"VISITOR", "VISITOR", R"({"isVisitor":true})"},
                {"CHILD", "CHILD"},
                {"CLERGY", "CLERGY"}});
    addLookups(db, "campus", {{"MAIN", "MAIN CAMPUS", R"({"isDefault":true})"}});
    addLookups(db, "frequency",
               {{"ONCE", "ONE-OFF", R"({"isDefault":true})"},
                {"WEEKLY", "WEEKLY"},
                {"MONTHLY", "MONTHLY"},
                {"QUARTERLY", "QUARTERLY"},
                {"ANNUALLY", "ANNUALLY"}});
    addLookups(db, "pledge_status",
               {{"ACTIVE", "ACTIVE", R"({"isActivePledge":true})"},
                {"FULFILLED", "FULFILLED", R"({"isFulfilled":true})"},
                {"CANCELLED", "CANCELLED", R"({"isCancelled":true})"}});
    addLookups(db, "group_type",
               {{"FELLOWSHIP", "FELLOWSHIP"},
                {"TEAM", "SERVING TEAM"},
                {"CELL", "CELL GROUP"},
                {"COMMITTEE", "COMMITTEE"},
                {"CLASS", "CLASS"}});
    addLookups(db, "group_role",
               {{"MEMBER", "MEMBER", R"({"isDefault":true})"},
                {"LEADER", "LEADER", R"({"isLeadership":true})"},
                {"ASSISTANT", "ASSISTANT LEADER", R"({"isLeadership":true})"},
                {"SECRETARY", "SECRETARY", R"({"isLeadership":true})"},
                {"TREASURER", "TREASURER", R"({"isLeadership":true})"}});
    addLookups(db, "service_type",
               {{"SUNDAY_1", "SUNDAY FIRST SERVICE"},
                {"SUNDAY_2", "SUNDAY SECOND SERVICE"},
                {"MIDWEEK", "MIDWEEK SERVICE"},
                {"YOUTH", "YOUTH SERVICE"},
                {"OVERNIGHT", "OVERNIGHT PRAYER (KESHA)"},
                {"SPECIAL", "SPECIAL SERVICE"}});
    local_seed::addContentLookups(db);
    addLookups(db, "follow_up_type",
               {{"FIRST_VISIT", "FIRST-TIME VISITOR"},
                {"NEW_CONVERT", "NEW CONVERT"},
                {"ABSENTEE", "ABSENTEE"},
                {"HOSPITAL", "HOSPITAL VISIT"},
                {"BEREAVEMENT", "BEREAVEMENT"},
                {"COUNSELLING", "COUNSELLING"}});
}

// Stores the salt and the salted hash, not the password itself. For tenant "grace" the user name
// becomes "Admin@grace".
void addPresetAdministrator(SQLite::Database& db, const QString& tenant, const QString& password)
{
    // The salt that goes into the hash must be the very one stored beside it, or the password
    // could not be checked later; hence one variable for both.
    const QString salt = LocalDatabase::randomSalt();
    SQLite::Statement insert(db,
                             "INSERT INTO users (user_name, display_name, password_hash, password_salt, is_admin) "
                             "VALUES (?, 'Admin', ?, ?, 1)");
    insert.bind(1, (QStringLiteral("Admin@") + tenant).toStdString());
    insert.bind(2, LocalDatabase::hashPassword(password, salt).toStdString());
    insert.bind(3, salt.toStdString());
    insert.exec();
}

}  // namespace

namespace local_seed {

// Each list is a separate addLookups call, so its numbering starts again at 1.
void addContentLookups(SQLite::Database& db)
{
    // Every row spells out both flags, and a category may serve both sides, as CONSENT does.
    addLookups(db, "document_category",
               {{"BAPTISM_CERT", "BAPTISM CERTIFICATE", R"({"forMembers":true,"forChurch":false})"},
                {"DEDICATION_CERT", "CHILD DEDICATION CERTIFICATE", R"({"forMembers":true,"forChurch":false})"},
                {"MARRIAGE_CERT", "MARRIAGE CERTIFICATE", R"({"forMembers":true,"forChurch":false})"},
                {"MEMBERSHIP_FORM", "MEMBERSHIP FORM", R"({"forMembers":true,"forChurch":true})"},
                {"ID_DOCUMENT", "IDENTIFICATION DOCUMENT", R"({"forMembers":true,"forChurch":false})"},
                {"CONSENT", "CONSENT FORM", R"({"forMembers":true,"forChurch":true})"},
                {"LETTER", "LETTERS", R"({"forMembers":true,"forChurch":true})"},
                {"FORM", "FORMS", R"({"forMembers":false,"forChurch":true})"},
                {"POLICY", "POLICIES & CONSTITUTION", R"({"forMembers":false,"forChurch":true})"},
                {"MINUTES", "MEETING MINUTES", R"({"forMembers":false,"forChurch":true})"},
                {"REPORT", "REPORTS", R"({"forMembers":false,"forChurch":true})"},
                {"OTHER", "OTHER", R"({"forMembers":true,"forChurch":true})"}});
    addLookups(db, "sermon_type",
               {{"SERMON", "SERMON", R"({"isSermon":true,"isDevotional":false,"isDefault":true})"},
                {"DEVOTIONAL", "DEVOTIONAL", R"({"isSermon":false,"isDevotional":true})"}});
    addLookups(db, "sermon_topic",
               {{"001", "FAITH"},
                {"002", "PRAYER"},
                {"003", "SALVATION"},
                {"004", "HOLY SPIRIT"},
                {"005", "WORSHIP"},
                {"006", "GRACE"},
                {"007", "HOPE"},
                {"008", "LOVE"},
                {"009", "FAMILY"},
                {"010", "MARRIAGE"},
                {"011", "YOUTH"},
                {"012", "LEADERSHIP"},
                {"013", "GIVING & STEWARDSHIP"},
                {"014", "HEALING"},
                {"015", "EVANGELISM"},
                {"016", "DISCIPLESHIP"},
                {"017", "PURPOSE"},
                {"018", "THANKSGIVING"}});
}

// Expects the tables to exist already, since it only inserts.
void seed(SQLite::Database& db, const QString& tenant, const PresetChurches& presets, const QDateTime& now)
{
    const QString createdAt = isoTimestamp(now);
    // A new file starts at the current version; this has to change together with the schema
    // version that upgrades write.
    addMeta(db, "schema_version", QStringLiteral("2"));
    addMeta(db, "tenant", tenant);
    // The name starts as the key in capitals, so "grace" gives "GRACE".
    addMeta(db, "church_name", tenant.toUpper());
    addMeta(db, "device_id", newSyncId());
    // Must name the currency row marked isBase, whose rate is 1.
    addMeta(db, "base_currency", QStringLiteral("KES"));
    addMeta(db, "created_at", createdAt);
    addCodeLists(db);
    // Both conditions are needed: without the second, a preset church with no configured password
    // would get an administrator row holding the hash of an empty one.
    if (presets.contains(tenant) && !presets.adminPassword.isEmpty())
        addPresetAdministrator(db, tenant, presets.adminPassword);
}

}  // namespace local_seed
