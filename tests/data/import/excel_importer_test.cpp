// The importer's verdicts and its saving on the three roads: the church file, the demo
// church and the church server's sync push.
#include "import_test_kit.h"

#include "core/network/http_client.h"
#include "data/repositories/demo/demo_church_repository.h"
#include "data/repositories/local/local_repo_fixture.h"

#include "test_church_routes.h"
#include "test_church_routes_import.h"
#include "test_church_server.h"

#include "support/gift_line_cases.h"

#include <chrono>

namespace {

// Hands the parsed rows out behind a shared pointer, so that the importer and the test hold the
// same ImportRow objects: the checks and the save write status, message and number into them, and
// the test reads them back through its own copy of the pointer.
ImportRows rowsOf(ImportKind kind, const QList<SheetRow>& sheet) { return std::make_shared<QList<ImportRow>>(parseRows(kind, sheet)); }

// Gives one line per ImportRow, not per sheet row. The sheet rows of a receipt group are one
// ImportRow, whose label spans them, as in "10-12".
QStringList verdicts(const ImportRows& rows)
{
    QStringList out;
    for (const ImportRow& row : *rows)
        out << row.label + QStringLiteral(" ") + verdict(row);
    return out;
}

// A member row with everything required; extra values replace or add (none removes).
SheetRow person(int row, const char* first, const char* last, const char* birth, std::initializer_list<std::pair<const char*, ImportValue>> extra = {})
{
    // The defaults go in first, so a value inserted later under the same key takes their place.
    SheetRow r = sheetRow(row, {{"gender", text("F")}, {"maritalstatus", text("single")}});
    // A null pointer leaves the column out of the row altogether, whereas an extra of none keeps
    // the column and empties its cell. The checks report both as a missing required value.
    if (first)
        r.values.insert(QStringLiteral("firstname"), text(first));
    if (last)
        r.values.insert(QStringLiteral("lastname"), text(last));
    if (birth)
        r.values.insert(QStringLiteral("dateofbirth"), text(birth));
    // Applied last so that an extra wins over the defaults and over the name and birth date passed
    // as arguments.
    for (const auto& [key, value] : extra)
        r.values.insert(QString::fromLatin1(key), value);
    return r;
}

// A gift of 100 to TITHE in cash today from a walk-in giver; extra values replace or add.
SheetRow gift(int row, std::initializer_list<std::pair<const char*, ImportValue>> extra = {})
{
    // A gift without extras must pass every check, so that a test row which changes one value
    // shows the effect of that value alone.
    SheetRow r = sheetRow(row, {{"date", text("2026-03-15")},
                                {"paymentmethod", text("CASH")},
                                {"fund", text("TITHE")},
                                {"amount", 100.0},
                                {"givername", text("Walk In")}});
    for (const auto& [key, value] : extra)
        r.values.insert(QString::fromLatin1(key), value);
    return r;
}

// An empty cell. Extras can replace a default but not remove it, so this is how a test blanks a
// required column such as gender or fund.
const ImportValue none = std::monostate{};

// One receipt per case of the rounding table, each line a sheet row of its receipt group,
// each receipt from a giver of its own.
ImportRows roundingReceipts()
{
    const char* funds[] = {"TITHE", "OFFERINGS"};
    QList<SheetRow> sheet;
    int row = 2;
    // The index k must stay the same in the table and in the result: the callers compare
    // rows->at(k) with giftLineCases().at(k). That holds because each group becomes one ImportRow
    // and the groups are written in table order.
    for (qsizetype k = 0; k < giftLineCases().size(); ++k) {
        const QString group = QStringLiteral("receipt %1").arg(k);
        // The row number runs on from one receipt to the next, so no two lines share a sheet row.
        for (qsizetype i = 0; i < giftLineCases().at(k).typed.size(); ++i) {
            sheet << gift(row++, {{"receiptgroup", group},
                                  {"givername", QStringLiteral("Giver %1").arg(k)},
                                  {"fund", text(funds[i % 2])},
                                  {"amount", giftLineCases().at(k).typed.at(i)}});
        }
    }
    return rowsOf(ImportKind::contributions, sheet);
}

// Runs the importer against a church file. Checks go through the repository in local, saves
// through a new one made for that import, and results are read back through the base fixture's
// repo or with plain SQL. Only the rows and the database carry anything from the check to the
// save.
class LocalImportTest : public LocalRepoTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because repository() belongs to it and works on what it
        // prepares.
        LocalRepoTest::SetUp();
        local = repository(QString::fromLatin1(adminName));
    }

    // Builds a new importer for the check, so a second check can rely on nothing but the rows
    // themselves. The null argument is the place of the HTTP client, which the church file does
    // without.
    void validate(ImportKind kind, const ImportRows& rows)
    {
        ExcelImporter importer(local, nullptr, clock);
        runTask(importer.validate(kind, rows));
    }

    // Checks and saves with a fresh repository, as the screen's import action does.
    QList<std::pair<int, int>> checkAndImport(ImportKind kind, const ImportRows& rows)
    {
        // The check has to come first: importRows takes up only rows whose status is ok.
        validate(kind, rows);
        return importOnly(kind, rows);
    }

    // Saves without checking, so that a test can change rows, lists or members between the check
    // and the save. The progress pairs come back only if the import ends normally; when importRows
    // throws, they are lost with the exception.
    QList<std::pair<int, int>> importOnly(ImportKind kind, const ImportRows& rows)
    {
        QList<std::pair<int, int>> progress;
        ExcelImporter importer(std::shared_ptr<LocalChurchRepository>(repository(QString::fromLatin1(adminName))), nullptr, clock);
        runTask(importer.importRows(kind, rows, [&](int done, int total) { progress.append({done, total}); }));
        return progress;
    }

    // Writes straight to the table, past the repository, so nothing normalises the values: names
    // must be given in capitals, the way the store keeps them. The row id returned serves as the
    // member's id in the tests.
    qint64 addStoredMember(const char* number, const char* first, const char* last, const char* birth) const
    {
        SQLite::Statement q(sql(), "INSERT INTO members (member_number, first_name, last_name, date_of_birth, sync_id) VALUES (?, ?, ?, ?, ?)");
        // bind with an index and no value binds NULL, which stores a member without a number.
        number ? q.bind(1, number) : q.bind(1);
        q.bind(2, first);
        q.bind(3, last);
        q.bind(4, birth);
        // bind copies the text, so the temporary string may be gone before exec runs.
        q.bind(5, newSyncId().toStdString());
        q.exec();
        return sql().getLastInsertRowid();
    }

    // Goes through the repository, unlike addStoredMember, so the gift gets a real number. That
    // number is what a duplicate verdict must quote.
    QString storedGift(LocalChurchRepository::ContributionInput input) const
    {
        const qint64 id = runTask(repo->insertContribution(input));
        return runTask(repo->contribution(id)).summary.number;
    }

    // A posted gift with one line and no giver. The caller adds memberId, isAnonymous or
    // contributorName, depending on which kind of match it wants to set up.
    LocalChurchRepository::ContributionInput cash(const QDate& day, double amount) const
    {
        LocalChurchRepository::ContributionInput input;
        input.date = QDateTime(day, QTime(0, 0));
        input.paymentMethodId = lookupId("payment_method", "001");
        input.lines = {{.amount = amount, .fundId = lookupId("fund", "001")}};
        input.post = true;
        return input;
    }

    // Used for the checks; importOnly makes a repository of its own.
    std::shared_ptr<LocalChurchRepository> local;
};

// Each sheet row breaks or bends a rule of its own, and the expected list answers them in the same
// order. The two stored members are there for the duplicate rules.
TEST_F(LocalImportTest, MemberVerdicts)
{
    // Found in two ways: by its number, typed in small letters in row 12, and by name and birth
    // date in row 13.
    addStoredMember("APP-MBR/2025/000001", "JOHN", "KAMAU", "1980-01-01");
    // Without a number to quote, the verdict on row 14 has to say "an existing member".
    addStoredMember(nullptr, "GRACE", "NJERI", "1975-05-05");
    const ImportRows rows = rowsOf(
        ImportKind::members,
        {person(2, "Jane", "Doe", "1990-03-07"),
         person(3, nullptr, nullptr, "1990-03-07"),
         person(4, "Tom", "Future", "2026-03-16"),
         person(5, "Una", "Readable", "31/02/1990"),
         person(6, "Bap", "Later", "1990-01-01", {{"baptismdate", text("01/01/85")}}),
         person(7, "Fay", "Lower", "1991-01-01", {{"gender", text("f")}}),
         person(8, "Fay", "Named", "1991-01-02", {{"gender", text(" female ")}}),
         person(9, "Xena", "Odd", "1991-01-03", {{"gender", text("X")}, {"maritalstatus", none}}),
         person(10, "Una", "Known", "1991-01-04", {{"status", text("gone")}, {"type", text("alien")}, {"campus", text("moon")}}),
         person(11, "Em", "Ail", "1991-01-05", {{"email", text("jane@example")}}),
         sheetRow(12, {{"memberno", text("app-mbr/2025/000001")}}),
         person(13, "john", "kamau", "1980-01-01"),
         person(14, "Grace", "Njeri", "1975-05-05"),
         person(15, "New", "One", "1992-01-01", {{"memberno", text("NEW-1")}, {"gender", none}}),
         person(16, "New", "Two", "1992-01-02", {{"memberno", text("new-1")}}),
         person(17, "Mary", "Ann", "1999-09-09"),
         person(18, "MARY", "ann", "1999-09-09"),
         person(19, "Nod", "Ob", nullptr),
         person(20, "Nod", "Ob", nullptr)});
    validate(ImportKind::members, rows);
    const QString notADate = QStringLiteral("is not a date (use 2026-03-01, 01/03/2026 or 01-Mar-2026).");
    // Row 6 fails because the two-digit year 85 is read as one still to come, not as 1985. Row 12
    // has a number and no names, yet the match on the number decides before any missing field. Row
    // 15 is in error but still claims NEW-1, so row 16 is its duplicate. Rows 19 and 20 are alike
    // but have no birth date to compare, so both get the plain error.
    EXPECT_EQ(verdicts(rows), (QStringList{
                                  "2 ok",
                                  "3 error: First name is required. Last name is required.",
                                  "4 error: Date of birth cannot be in the future.",
                                  "5 error: Date of birth: '31/02/1990' " + notADate,
                                  "6 error: Baptism date cannot be in the future.",
                                  "7 ok",
                                  "8 ok",
                                  "9 error: Unknown gender 'X'. Marital status is required.",
                                  "10 error: Unknown member status 'gone'. Unknown membership type 'alien'. Unknown campus 'moon'.",
                                  "11 error: 'jane@example' is not a valid email address.",
                                  "12 duplicate: Already on record as APP-MBR/2025/000001.",
                                  "13 duplicate: Already on record as APP-MBR/2025/000001.",
                                  "14 duplicate: Already on record as an existing member.",
                                  "15 error: Gender is required.",
                                  "16 duplicate: Appears more than once in this file.",
                                  "17 ok",
                                  "18 duplicate: Appears more than once in this file.",
                                  "19 error: Date of birth is required.",
                                  "20 error: Date of birth is required.",
                              }));
    // Index 10 is sheet row 12. It takes the number as stored, not the small letters typed in the
    // sheet.
    EXPECT_EQ(rows->at(10).number, QStringLiteral("APP-MBR/2025/000001"));

    // A second check starts every row afresh and keeps the rows' own data and errors.
    (*rows)[0].status = ImportStatus::created;
    validate(ImportKind::members, rows);
    EXPECT_EQ(verdict(rows->at(0)), QStringLiteral("ok"));
    // Index 3 is sheet row 5, whose unreadable date is an error of the row's own. A second check
    // must neither drop it nor add it again, so the count stays at 1.
    EXPECT_EQ(rows->at(3).errors.size(), 1);
}

// The four stored gifts stand for the ways a gift is recognised: by transaction reference, by
// member, as anonymous and by the giver's name. Their numbers are kept to be compared with the
// verdicts on rows 15 to 18.
TEST_F(LocalImportTest, ContributionVerdicts)
{
    const qint64 john = addStoredMember("APP-MBR/2025/000001", "JOHN", "KAMAU", "1980-01-01");
    LocalChurchRepository::ContributionInput byReference = cash(QDate(2026, 3, 1), 500);
    // Row 15 of the sheet shares only the method and the reference with this gift. Its day is 15
    // March and not the 1st, its amount 100 and not 500, so the match rests on the reference.
    byReference.paymentMethodId = lookupId("payment_method", "002");
    byReference.reference = QStringLiteral("qwe123");
    byReference.memberId = john;
    const QString first = storedGift(byReference);
    // Same member and same day as the gift before it, but 1500 in place of 500. Row 16 must
    // therefore name this one, which shows that the amount takes part in the match.
    LocalChurchRepository::ContributionInput ofMember = cash(QDate(2026, 3, 1), 1500);
    ofMember.memberId = john;
    const QString second = storedGift(ofMember);
    // With no giver to compare, row 17 is matched on being anonymous, on the day and on the
    // amount.
    LocalChurchRepository::ContributionInput anonymous = cash(QDate(2026, 3, 2), 300);
    anonymous.isAnonymous = true;
    const QString third = storedGift(anonymous);
    // Row 18 finds this gift with the name in small letters. Row 19 differs by a single cent,
    // 250.01 against 250, and passes.
    LocalChurchRepository::ContributionInput visitor = cash(QDate(2026, 3, 3), 250);
    visitor.contributorName = QStringLiteral("Visitor Vee");
    const QString fourth = storedGift(visitor);

    // Rows 10 to 12 form one receipt although the group is typed as "g" and as "G", because group
    // names are compared without regard to case.
    const ImportRows rows = rowsOf(ImportKind::contributions,
                                   {gift(2),
                                    gift(3, {{"date", text("2026-03-16")}}),
                                    gift(4, {{"givername", none}}),
                                    gift(5, {{"memberno", text("nope-1")}}),
                                    gift(6, {{"paymentmethod", none}}),
                                    gift(7, {{"paymentmethod", text("bitcoin")}}),
                                    gift(8, {{"paymentmethod", text("paybill")}}),
                                    gift(9, {{"currency", text("XYZ")}}),
                                    gift(10, {{"receiptgroup", text("g")}, {"amount", 0.0}}),
                                    gift(11, {{"receiptgroup", text("g")}, {"fund", text("OFFERINGS")}, {"amount", 0.0}}),
                                    gift(12, {{"receiptgroup", text("G")}, {"fund", text("003")}, {"amount", 5.0}}),
                                    gift(13, {{"fund", text("GOLF")}}),
                                    gift(14, {{"fund", none}}),
                                    gift(15, {{"paymentmethod", text("002")}, {"reference", text("qwe123")}}),
                                    gift(16, {{"date", text("2026-03-01")}, {"memberno", text("app-mbr/2025/000001")}, {"amount", 1500.004}}),
                                    gift(17, {{"date", text("2026-03-02")}, {"anonymous", text("yes")}, {"givername", none}, {"amount", 300.0}}),
                                    gift(18, {{"date", text("2026-03-03")}, {"givername", text("visitor vee")}, {"amount", 250.0}}),
                                    gift(19, {{"date", text("2026-03-03")}, {"givername", text("visitor vee")}, {"amount", 250.01}}),
                                    gift(20, {{"paymentmethod", text("PAYBILL")}, {"reference", text("abc1")}}),
                                    gift(21, {{"paymentmethod", text("PAYBILL")}, {"reference", text("ABC1")}}),
                                    gift(22, {{"paymentmethod", text("paybill")}, {"reference", text("ABC1")}}),
                                    gift(23),
                                    gift(24, {{"date", text("later")}})});
    validate(ImportKind::contributions, rows);
    // One verdict covers rows 10 to 12: their two zero amounts give the message once, and the good
    // line of 5 is held back with them. Row 16 matches at 1500.004 because amounts are compared to
    // the cent. Row 21 repeats the reference of row 20 in capitals and is caught, while row 22
    // spells the method differently and is not. Rows 2 and 23 are identical gifts without a
    // reference and both pass, since two equal cash gifts in one file may well be real.
    EXPECT_EQ(verdicts(rows), (QStringList{
                                  "2 ok",
                                  "3 error: Date of giving cannot be in the future.",
                                  "4 error: Give a member number, the giver's name or mark the gift as anonymous.",
                                  "5 error: Member NOPE-1 was not found.",
                                  "6 error: Payment method is required.",
                                  "7 error: Unknown payment method 'bitcoin'.",
                                  "8 error: PAYBILL requires a transaction reference.",
                                  "9 error: Unknown currency 'XYZ'.",
                                  "10-12 error: Amounts must be greater than zero.",
                                  "13 error: Unknown fund 'GOLF'.",
                                  "14 error: Fund is required.",
                                  "15 duplicate: Already recorded as " + first + ".",
                                  "16 duplicate: Already recorded as " + second + ".",
                                  "17 duplicate: Already recorded as " + third + ".",
                                  "18 duplicate: Already recorded as " + fourth + ".",
                                  "19 ok",
                                  "20 ok",
                                  "21 duplicate: The same transaction reference appears more than once in this file.",
                                  "22 ok",
                                  "23 ok",
                                  "24 error: Date: 'later' is not a date (use 2026-03-01, 01/03/2026 or 01-Mar-2026).",
                              }));
    // From sheet row 13 on, the index is the row less 4, because the receipt of rows 10 to 12
    // takes a single place: row 15 is at index 11.
    EXPECT_EQ(rows->at(11).number, first);
}

// 450 rows are saved in chunks of 200, 200 and 50. The test looks at the seams between them, where
// numbering or progress could slip.
TEST_F(LocalImportTest, SavesMembersInChunksWithTheirNumbers)
{
    // The highest number of the year is 7, so the import has to go on from 8.
    addStoredMember("APP-MBR/2026/000007", "OLD", "TIMER", "1950-01-01");
    QList<SheetRow> sheet;
    // Every row has its own first name, so none is a duplicate of another. The qPrintable buffers
    // last to the end of the statement, after person has taken its copies.
    for (int i = 0; i < 450; ++i)
        sheet << person(i + 2, qPrintable(QStringLiteral("P%1").arg(i)), "Batch", qPrintable(QDate(1990, 1, 1).addDays(i).toString(Qt::ISODate)),
                        {{"phone", text("0712 000 111")}, {"residence", text("kasarani")}});
    const ImportRows rows = rowsOf(ImportKind::members, sheet);
    const auto progress = checkAndImport(ImportKind::members, rows);
    // Progress is reported once per chunk, with the running count and the total.
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{200, 450}, {400, 450}, {450, 450}}));
    // The first row, the last of the first chunk, the first of the second chunk and the last of
    // the file.
    for (int i : {0, 199, 200, 449}) {
        const ImportRow& row = rows->at(i);
        // Row 0 gets 000008 and row 449 gets 000457: the numbers go on from the stored 7, padded
        // to six digits.
        EXPECT_EQ(verdict(row), QStringLiteral("created APP-MBR/2026/%1").arg(i + 8, 6, 10, QChar(u'0')));
        // Searching by the number written into the row shows that the number and the stored person
        // belong together, which a count could not.
        const QVariant id = value("SELECT id FROM members WHERE member_number = '" + row.number->toStdString() + "'");
        ASSERT_TRUE(id.isValid());
        const MemberDetail stored = runTask(repo->member(id.toLongLong()));
        EXPECT_EQ(stored.summary.firstName, QStringLiteral("P%1").arg(i));
        // The sheet says F; the store gives back the name of the gender it stands for.
        EXPECT_EQ(stored.summary.gender, QStringLiteral("FEMALE"));
        // 0712 000 111 loses its spaces, and its leading 0 becomes 254.
        EXPECT_EQ(stored.summary.phone, QStringLiteral("254712000111"));
        EXPECT_EQ(stored.summary.status, QStringLiteral("ACTIVE"));  // the store's default
        EXPECT_EQ(stored.residence, QStringLiteral("KASARANI"));
        // The sheet has no join date, so the member gets the day of the fixture's clock.
        EXPECT_EQ(stored.joinDate.date(), QDate(2026, 3, 15));
    }
    // The qualifier is needed because the local variable rows hides the fixture's function of that
    // name. The count is the 450 imported members and the one stored before.
    EXPECT_EQ(LocalRepoTest::rows("SELECT COUNT(*) FROM members"), 451);
}

TEST_F(LocalImportTest, AStorageFailureStopsTheImportAndKeepsEarlierChunks)
{
    // The trigger compares with capitals because "Boom" in the sheet reaches the table as BOOM.
    // RAISE(ABORT) makes the insert fail inside SQLite, which stands for a fault of the storage
    // and not of the row.
    exec("CREATE TRIGGER boom BEFORE INSERT ON members WHEN NEW.first_name = 'BOOM' BEGIN SELECT RAISE(ABORT, 'disk on fire'); END");
    QList<SheetRow> sheet;
    // Row 250 lies in the second chunk, so one whole chunk is saved before the failure.
    for (int i = 0; i < 300; ++i)
        sheet << person(i + 2, i == 250 ? "Boom" : qPrintable(QStringLiteral("P%1").arg(i)), "Batch", "1990-01-01");
    const ImportRows rows = rowsOf(ImportKind::members, sheet);
    validate(ImportKind::members, rows);
    QList<std::pair<int, int>> progress;
    // A try block and not EXPECT_THROW, because the content of the exception is checked as well.
    try {
        progress = importOnly(ImportKind::members, rows);
        ADD_FAILURE() << "the import went through";
    } catch (const ApiException& e) {
        // The user sees the store's general text, not SQLite's own "disk on fire". There is no
        // status code, as no HTTP answer is involved.
        EXPECT_EQ(e.message(), LocalStoreText::notSaved);
        EXPECT_FALSE(e.statusCode().has_value());
    }
    // Row 199 closes the chunk that was kept. Rows 200 to 249 had gone in before the failure and
    // were rolled back with their chunk, so they must be ok again and not created, or a later
    // import would pass them over.
    EXPECT_EQ(rows->at(199).status, ImportStatus::created);
    EXPECT_EQ(verdict(rows->at(200)), QStringLiteral("ok"));
    EXPECT_EQ(verdict(rows->at(299)), QStringLiteral("ok"));
    EXPECT_EQ(LocalRepoTest::rows("SELECT COUNT(*) FROM members"), 200);
    // Once mended, the rows still ready go in.
    exec("DROP TRIGGER boom");
    // The second import skips the 200 rows already created and takes the remaining 100. Numbering
    // goes on at 201, which brings the last row to 000300 without a gap from the chunk that was
    // undone.
    importOnly(ImportKind::members, rows);
    EXPECT_EQ(verdict(rows->at(299)), QStringLiteral("created APP-MBR/2026/000300"));
    EXPECT_EQ(LocalRepoTest::rows("SELECT COUNT(*) FROM members"), 300);
}

// A storage failure ends the import inside its chunk: the chunks before it are kept, and of
// the rows that no longer match at saving only those of the chunks it reached take their error.
TEST_F(LocalImportTest, AStorageFailureLeavesTheChunksItNeverReachedReady)
{
    exec("CREATE TRIGGER boom BEFORE INSERT ON members WHEN NEW.first_name = 'BOOM' BEGIN SELECT RAISE(ABORT, 'disk on fire'); END");
    QList<SheetRow> sheet;
    // Three chunks: rows 0 to 199 are saved, 200 to 399 fail at row 250, and 400 to 599 are never
    // begun.
    for (int i = 0; i < 600; ++i)
        sheet << person(i + 2, i == 250 ? "Boom" : qPrintable(QStringLiteral("P%1").arg(i)), "Batch", "1990-01-01");
    const ImportRows rows = rowsOf(ImportKind::members, sheet);
    validate(ImportKind::members, rows);
    // One spoilt row for each chunk: 150 in the one that is kept, 210 in the one that fails, 450
    // in the one never reached. They are changed after the check, so their status is still ok when
    // the import starts.
    for (int i : {150, 210, 450})
        (*rows)[i].data["gender"] = "ZZ";  // no longer a gender once checked
    // The importer is driven directly, because importOnly would lose its progress list when the
    // import throws.
    QList<std::pair<int, int>> progress;
    ExcelImporter importer(std::shared_ptr<LocalChurchRepository>(repository(QString::fromLatin1(adminName))), nullptr, clock);
    EXPECT_THROW(runTask(importer.importRows(ImportKind::members, rows, [&](int done, int total) { progress.append({done, total}); })), ApiException);
    // The report counts rows dealt with, not rows saved: the first chunk gives 200 although row
    // 150 was refused in it.
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{200, 600}}));
    EXPECT_EQ(verdict(rows->at(150)), QStringLiteral("error: Unknown gender 'ZZ'."));
    // The refused row 150 takes no number, so the 200th row is the 199th member.
    EXPECT_EQ(verdict(rows->at(199)), QStringLiteral("created APP-MBR/2026/000199"));
    // This error stays although the chunk around it was undone, because it comes from the row's
    // own data and would come up again.
    EXPECT_EQ(verdict(rows->at(210)), QStringLiteral("error: Unknown gender 'ZZ'."));
    // Row 450 is among them: its gender is just as wrong, but its chunk was not reached, so
    // nothing has judged it yet.
    for (int i : {200, 249, 251, 399, 400, 450, 599})
        EXPECT_EQ(verdict(rows->at(i)), QStringLiteral("ok")) << i;
    // The 200 rows of the first chunk less the refused row 150.
    EXPECT_EQ(LocalRepoTest::rows("SELECT COUNT(*) FROM members"), 199);
}

// A gift is its header and its lines: a failure at a line, after the header is written,
// takes the header with the rest of its chunk, and leaves no gift without its lines.
TEST_F(LocalImportTest, AFailureInsideAGiftTakesItsHeaderWithItsChunk)
{
    exec("CREATE TRIGGER boom BEFORE INSERT ON contribution_lines WHEN NEW.amount = 9999 BEGIN SELECT RAISE(ABORT, 'disk on fire'); END");
    QList<SheetRow> sheet;
    // Ordinary amounts run from 100 to 399, so the trigger's 9999 can meet row 250 alone.
    for (int i = 0; i < 300; ++i)
        sheet << gift(i + 2, {{"givername", QStringLiteral("Giver %1").arg(i)}, {"amount", i == 250 ? 9999.0 : 100.0 + i}});
    const ImportRows rows = rowsOf(ImportKind::contributions, sheet);
    validate(ImportKind::contributions, rows);
    EXPECT_THROW(importOnly(ImportKind::contributions, rows), ApiException);
    // The last gift of the chunk before the failure keeps its number.
    EXPECT_EQ(verdict(rows->at(199)), QStringLiteral("created APP-PMT/2026/000200"));
    // The first row of the failed chunk, the failing gift itself and the last row of the file are
    // all ready for another import.
    for (int i : {200, 250, 299})
        EXPECT_EQ(verdict(rows->at(i)), QStringLiteral("ok")) << i;
    EXPECT_EQ(LocalRepoTest::rows("SELECT COUNT(*) FROM contributions"), 200);
    // Looks for headers without lines. The count above could come out right while one of the
    // headers was an orphan.
    EXPECT_EQ(LocalRepoTest::rows("SELECT COUNT(*) FROM contributions c WHERE NOT EXISTS (SELECT 1 FROM contribution_lines l "
                                  "WHERE l.contribution_id = c.id)"),
              0);
}

// The checks and the save take a larger page cache for their rows; the file's connection has
// its own size again after them, also when the save stops at a failure.
TEST_F(LocalImportTest, TheFilesPageCacheIsItsOwnSizeAgainAfterAnImport)
{
    const auto cacheSize = [&] {
        auto job = [](SQLite::Database& db) { return db.execAndGet("PRAGMA main.cache_size").getInt(); };
        return runTask(database->run(std::move(job)));
    };
    const int before = cacheSize();
    // SQLite reads a negative cache_size as kibibytes. If the usual size were already the larger
    // one, the comparisons below would hold without anything having been restored.
    ASSERT_NE(before, -LargerPageCache::kibibytes);
    exec("CREATE TRIGGER boom BEFORE INSERT ON members WHEN NEW.first_name = 'BOOM' BEGIN SELECT RAISE(ABORT, 'disk on fire'); END");
    QList<SheetRow> sheet;
    // Row 220 fails in the second chunk, so the save stops midway with the larger cache in use.
    for (int i = 0; i < 250; ++i)
        sheet << person(i + 2, i == 220 ? "Boom" : qPrintable(QStringLiteral("P%1").arg(i)), "Batch", "1990-01-01");
    const ImportRows rows = rowsOf(ImportKind::members, sheet);
    validate(ImportKind::members, rows);
    EXPECT_EQ(cacheSize(), before);
    EXPECT_THROW(importOnly(ImportKind::members, rows), ApiException);
    // The size has to come back on the way out through the exception as well, not only after a
    // normal end.
    EXPECT_EQ(cacheSize(), before);
    exec("DROP TRIGGER boom");
    importOnly(ImportKind::members, rows);
    // 200 members from the first attempt and 50 from the second.
    EXPECT_EQ(verdict(rows->at(249)), QStringLiteral("created APP-MBR/2026/000250"));
    EXPECT_EQ(cacheSize(), before);
}

// One transaction for the whole file: a refusal deep inside it undoes that row alone, and the
// numbers go on without a gap across the chunks.
TEST_F(LocalImportTest, ARefusalInsideABigFileLeavesItsNeighboursAndTheNumbering)
{
    QList<SheetRow> sheet;
    for (int i = 0; i < 450; ++i) {
        // Givers and amounts differ from row to row, so no gift is taken for another, and the
        // total 100 + i tells which row a stored gift came from.
        SheetRow r = gift(i + 2, {{"givername", QStringLiteral("Giver %1").arg(i)}, {"amount", 100.0 + i}});
        // Another spelling of the method passes the file's own check; the store refuses it.
        if (i == 10 || i == 250) {
            // Rows 10 and 250 name the same method and reference in two spellings and lie in
            // different chunks. The refusal of row 250 thus depends on the store seeing a gift
            // that was saved earlier in the same import.
            r.values.insert(QStringLiteral("paymentmethod"), text(i == 10 ? "PAYBILL" : "paybill"));
            r.values.insert(QStringLiteral("reference"), text("dup1"));
        }
        sheet << r;
    }
    const ImportRows rows = rowsOf(ImportKind::contributions, sheet);
    const auto progress = checkAndImport(ImportKind::contributions, rows);
    // A refused row counts as done, so the progress is the same as for a file without refusals.
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{200, 450}, {400, 450}, {450, 450}}));
    EXPECT_EQ(verdict(rows->at(250)), QStringLiteral("error: A contribution with this transaction reference has already been recorded."));
    // Pairs of row index and expected number. Up to row 249 the number is the index plus 1; row
    // 250 takes none, so from row 251 on number and index are equal.
    for (const auto& [i, number] : QList<std::pair<int, int>>{{0, 1}, {199, 200}, {200, 201}, {249, 250}, {251, 251}, {449, 449}}) {
        EXPECT_EQ(verdict(rows->at(i)), QStringLiteral("created APP-PMT/2026/%1").arg(number, 6, 10, QChar(u'0'))) << i;
        // With value_or, a row that got no number leads to an empty search and a failed
        // comparison, not to reading an empty optional.
        const QVariant total = value("SELECT total FROM contributions WHERE number = '" + rows->at(i).number.value_or(QString()).toStdString() + "'");
        EXPECT_EQ(total.toDouble(), 100.0 + i) << i;
    }
    EXPECT_EQ(LocalRepoTest::rows("SELECT COUNT(*) FROM contributions WHERE source = 'IMPORT'"), 449);
}

// Five sheet rows make four receipts, one of which the store refuses. The others must be saved
// with their status, reference, currency and lines intact.
TEST_F(LocalImportTest, SavesContributionsAndKeepsARefusalToItsRow)
{
    addStoredMember("APP-MBR/2025/000001", "JOHN", "KAMAU", "1980-01-01");
    const ImportRows rows = rowsOf(ImportKind::contributions,
                                   {gift(2, {{"status", text("Posted")}}),
                                    gift(3, {{"paymentmethod", text("PAYBILL")}, {"reference", text("abc1")}, {"status", text("draft")}}),
                                    // Another spelling of the method passes the file's own check; the store refuses it.
                                    gift(4, {{"paymentmethod", text("paybill")}, {"reference", text("ABC1")}}),
                                    gift(5, {{"memberno", text("app-mbr/2025/000001")}, {"receiptgroup", text("r")}, {"currency", text("usd")}}),
                                    gift(6, {{"receiptgroup", text("R")}, {"fund", text("OFFERINGS")}, {"amount", 20.5}})});
    checkAndImport(ImportKind::contributions, rows);
    // The refused row 4 uses up no number, so the receipt of rows 5 and 6 follows directly with
    // 000003.
    EXPECT_EQ(verdicts(rows), (QStringList{"2 created APP-PMT/2026/000001", "3 created APP-PMT/2026/000002",
                                           "4 error: A contribution with this transaction reference has already been recorded.",
                                           "5-6 created APP-PMT/2026/000003"}));
    EXPECT_EQ(LocalRepoTest::rows("SELECT COUNT(*) FROM contributions WHERE source = 'IMPORT'"), 3);
    // The status is accepted in any case: "Posted" in the sheet is stored as posted.
    EXPECT_EQ(value("SELECT status FROM contributions WHERE number = 'APP-PMT/2026/000001'"), QStringLiteral("posted"));
    EXPECT_EQ(value("SELECT status FROM contributions WHERE number = 'APP-PMT/2026/000002'"), QStringLiteral("draft"));
    // The reference typed as abc1 is kept in capitals, and that is what the ABC1 of row 4 runs
    // into.
    EXPECT_EQ(value("SELECT reference FROM contributions WHERE number = 'APP-PMT/2026/000002'"), QStringLiteral("ABC1"));
    const ContributionDetail receipt =
        runTask(repo->contribution(value("SELECT id FROM contributions WHERE number = 'APP-PMT/2026/000003'").toLongLong()));
    EXPECT_EQ(receipt.summary.giver, QStringLiteral("JOHN KAMAU"));
    // Only the first line of the receipt names the currency and the member; both hold for the
    // receipt as a whole.
    EXPECT_EQ(receipt.summary.currency, QStringLiteral("USD"));
    EXPECT_EQ(receipt.lines.size(), 2);
    // The default line of 100 and the second line of 20.5.
    EXPECT_DOUBLE_EQ(receipt.summary.amount, 120.5);
    EXPECT_EQ(receipt.summary.source, QStringLiteral("IMPORT"));
}

TEST_F(LocalImportTest, ReceiptLinesAreKeptToTheCentAndTheTotalIsTheirSum)
{
    const ImportRows rows = roundingReceipts();
    // An assertion, because the loops below pair rows and cases by index and would compare the
    // wrong ones if a receipt were split or missing.
    ASSERT_EQ(rows->size(), giftLineCases().size());
    checkAndImport(ImportKind::contributions, rows);
    for (qsizetype k = 0; k < rows->size(); ++k) {
        const GiftLineCase& t = giftLineCases().at(k);
        SCOPED_TRACE(t.what);
        const ImportRow& row = rows->at(k);
        // A case without kept lines is one the check refuses, so there is no stored receipt to
        // compare.
        if (!t.kept) {
            EXPECT_EQ(verdict(row), QStringLiteral("error: Amounts must be greater than zero."));
            continue;
        }
        ASSERT_EQ(row.status, ImportStatus::created) << verdict(row).toStdString();
        const qint64 id = value("SELECT id FROM contributions WHERE number = '" + row.number->toStdString() + "'").toLongLong();
        const ContributionDetail receipt = runTask(repo->contribution(id));
        QList<double> kept;
        for (const ContributionLine& line : receipt.lines)
            kept << line.amount;
        // Compared exactly, without a tolerance: amounts kept to the cent must come back as the
        // very doubles in the table.
        EXPECT_EQ(kept, *t.kept);
        EXPECT_EQ(receipt.summary.amount, t.total);
    }

    // Checked again, each receipt finds its stored self by the total of the kept lines.
    validate(ImportKind::contributions, rows);
    for (qsizetype k = 0; k < rows->size(); ++k) {
        // Refused cases were never stored, so a second check has nothing to find for them.
        if (giftLineCases().at(k).kept) {
            EXPECT_EQ(rows->at(k).status, ImportStatus::duplicate) << giftLineCases().at(k).what;
        }
    }
}

// The save looks up genders and members again and does not trust what the check found. A value
// that has gone in between costs its own row and leaves the rest of the import running.
TEST_F(LocalImportTest, WhatNoLongerMatchesAtSavingIsThatRowsError)
{
    const qint64 john = addStoredMember("APP-MBR/2025/000001", "JOHN", "KAMAU", "1980-01-01");
    // One row for each gender: only F is renamed below, so Ben's M must still go through.
    const ImportRows members = rowsOf(ImportKind::members, {person(2, "Ann", "One", "1990-01-01"), person(3, "Ben", "Two", "1990-01-01", {{"gender", text("M")}})});
    const ImportRows gifts = rowsOf(ImportKind::contributions, {gift(2, {{"memberno", text("APP-MBR/2025/000001")}}), gift(3)});
    validate(ImportKind::members, members);
    validate(ImportKind::contributions, gifts);
    // The lists change between the check and the import; the member goes.
    exec("UPDATE lookups SET code = 'W', name = 'WOMAN' WHERE kind = 'gender' AND code = 'F'");
    // The first gift names this member by number and passed its check while he was on record.
    exec("DELETE FROM members WHERE id = " + std::to_string(john));
    importOnly(ImportKind::members, members);
    importOnly(ImportKind::contributions, gifts);
    // The refused row comes first and takes no number, so the row after it starts at 000001. The
    // same holds for the gifts.
    EXPECT_EQ(verdicts(members), (QStringList{"2 error: Unknown gender 'F'.", "3 created APP-MBR/2026/000001"}));
    EXPECT_EQ(verdicts(gifts), (QStringList{"2 error: Member APP-MBR/2025/000001 was not found.", "3 created APP-PMT/2026/000001"}));
}

// The import goes by the status alone: a row marked as a duplicate is left as it is, with its
// message, even though its data would be fit to save.
TEST_F(LocalImportTest, LeavesRowsThatAreNotReady)
{
    const ImportRows rows = rowsOf(ImportKind::members, {person(2, "Ann", "One", "1990-01-01"), person(3, "Ben", "Two", "1990-01-01")});
    validate(ImportKind::members, rows);
    (*rows)[0].status = ImportStatus::duplicate;
    (*rows)[0].message = QStringLiteral("kept");
    const auto progress = importOnly(ImportKind::members, rows);
    EXPECT_EQ(verdicts(rows), (QStringList{"2 duplicate: kept", "3 created APP-MBR/2026/000001"}));
    // The total counts the rows that are ready, not all rows of the file: one of one, not one of
    // two.
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 1}}));
}

// ---- the demo church ----

class DemoImportTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared. The clock must stand before the
    // repository, and both before the importer, or they would be passed on as null pointers.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(2026, 3, 15, 10, 0);
    std::shared_ptr<DemoChurchRepository> demo = std::make_shared<DemoChurchRepository>(clock, std::chrono::milliseconds(0));
    ExcelImporter importer{demo, nullptr, clock};
};

// The same kinds of rows are judged more mildly than in the church file; only rules that need no
// file are applied, among them the search for a gift's member.
TEST_F(DemoImportTest, ChecksWithoutTheChurchFilesRules)
{
    // The demo church brings members of its own, so a real number is taken from there and not
    // written into the test.
    const MemberSummary known = runTask(demo->members(MemberFilter::all, std::nullopt, 1)).items.first();
    const ImportRows members = rowsOf(ImportKind::members, {person(2, "Bap", "Later", "1990-01-01", {{"baptismdate", text("01/01/85")}}),
                                                            person(3, "Has", "Number", "1990-01-01", {{"memberno", known.memberNumber}})});
    runTask(importer.validate(ImportKind::members, members));
    // No baptism rule and no stored duplicates away from the church file.
    EXPECT_EQ(verdicts(members), (QStringList{"2 ok", "3 ok"}));

    // The known number is given in small letters to show that the member is found regardless of
    // case.
    const ImportRows gifts = rowsOf(ImportKind::contributions, {gift(2, {{"memberno", known.memberNumber.toLower()}}), gift(3, {{"memberno", text("NOPE")}})});
    runTask(importer.validate(ImportKind::contributions, gifts));
    EXPECT_EQ(verdicts(gifts), (QStringList{"2 ok", "3 error: Member NOPE was not found."}));
}

// Without a church file and without an HTTP client, the importer creates the rows one at a time
// through the repository.
TEST_F(DemoImportTest, SavesThroughTheCreateOperations)
{
    const MemberSummary known = runTask(demo->members(MemberFilter::all, std::nullopt, 1)).items.first();
    const ImportRows members = rowsOf(ImportKind::members, {person(2, "Ann", "Demo", "1990-01-01"), person(3, "Ben", "Demo", "1990-01-01", {{"gender", text("M")}})});
    const ImportRows gifts = rowsOf(ImportKind::contributions, {gift(2, {{"memberno", known.memberNumber}}), gift(3, {{"status", text("draft")}})});
    QList<std::pair<int, int>> progress;
    // Each kind has its own check before its own import, and one importer serves both.
    runTask(importer.validate(ImportKind::members, members));
    runTask(importer.importRows(ImportKind::members, members, [&](int done, int total) { progress.append({done, total}); }));
    runTask(importer.validate(ImportKind::contributions, gifts));
    // The progress callback may be left out.
    runTask(importer.importRows(ImportKind::contributions, gifts));
    // Reported after every row, not after a chunk of 200 as with the church file.
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
    // The list copies the shared pointers, not the rows, so these are the rows the importer wrote
    // to.
    for (const ImportRows& rows : {members, gifts}) {
        for (const ImportRow& row : *rows) {
            EXPECT_EQ(row.status, ImportStatus::created) << verdict(row).toStdString();
            EXPECT_TRUE(row.number && !row.number->isEmpty());
        }
    }
    // Searching by the number given to the row finds the one member saved under it; the name comes
    // back in capitals.
    const Paged<MemberSummary> found = runTask(demo->members(MemberFilter::all, *members->at(1).number, 5));
    ASSERT_EQ(found.items.size(), 1);
    EXPECT_EQ(found.items.first().fullName, QStringLiteral("BEN DEMO"));
    // The second gift asked for draft, and the first gave no status and is found among the posted
    // ones, so posted is what a gift without a status becomes.
    const Paged<ContributionSummary> drafts = runTask(demo->contributions(*gifts->at(1).number, 0, ContributionStatusFilter::draft, 30));
    EXPECT_EQ(drafts.total, 1);
    const Paged<ContributionSummary> posted = runTask(demo->contributions(*gifts->at(0).number, 0, ContributionStatusFilter::posted, 30));
    ASSERT_EQ(posted.total, 1);
    // The member number in the sheet was turned into the id of that member.
    EXPECT_EQ(posted.items.first().memberId, known.id);
}

// ---- the church server ----

class ServerImportTest : public ::testing::Test {
protected:
    // The body runs after all members are initialised, so client() has already issued its token
    // when the account is added.
    ServerImportTest()
    {
        server.church().addAccount(QStringLiteral("admin@grace.test"), QStringLiteral("Admin#2024"), testAdministratorProfile());
        addSyncPushRoute(server, [this](const Json& body) {
            // Recorded before the answer is made, so a push whose answer gets lost still counts in
            // bodies. The function in answer is looked up at each push, which lets a test replace
            // it at any time.
            bodies.append(body);
            return answer(body);
        });
    }

    // The token runs for an hour of real time; the fixed clock of the fixture has no part in it.
    std::shared_ptr<HttpClient> client()
    {
        return createDio(server.baseUrl(), server.issueToken(QStringLiteral("admin@grace.test"), QDateTime::currentDateTime().addSecs(3600)));
    }

    // Returns rows that are checked and ready to send. The check pushes nothing, so bodies is
    // still empty afterwards.
    ImportRows readyMembers(int count)
    {
        QList<SheetRow> sheet;
        for (int i = 0; i < count; ++i)
            sheet << person(i + 2, qPrintable(QStringLiteral("P%1").arg(i)), "Server", "1990-01-01");
        const ImportRows rows = rowsOf(ImportKind::members, sheet);
        runTask(importer.validate(ImportKind::members, rows));
        return rows;
    }

    // Keeps the order of the push, so two pushes can be compared record by record.
    static QStringList syncIds(const Json& body)
    {
        QStringList ids;
        for (const Json& record : body.at("members"))
            ids << QString::fromStdString(record.at("syncId").get<std::string>());
        return ids;
    }

    // Echoes the record's sync id, by which the importer finds the row a verdict belongs to.
    // Number and message are JSON null unless given.
    static Json answerFor(const Json& record, const char* status, const Json& number = nullptr, const Json& message = nullptr)
    {
        return Json{{"syncId", record.at("syncId")}, {"number", number}, {"message", message}, {"status", status}};
    }

    // Declared ahead of the importer, because client() needs the running server while the importer
    // is being initialised.
    TestChurchServer server;
    // Unless a test replaces it, the server accepts the push and says nothing about its rows,
    // which leaves them ready.
    std::function<TestResponse(const Json&)> answer = [](const Json&) { return TestResponse::ok(); };
    QList<Json> bodies;
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(2026, 3, 15, 10, 0);
    // Supplies the lists for the checks only; the saving goes to the server.
    std::shared_ptr<DemoChurchRepository> lists = std::make_shared<DemoChurchRepository>(clock, std::chrono::milliseconds(0));
    // The HTTP client in the second place is what turns the import into a push.
    ExcelImporter importer{lists, client(), clock};
};

// The same unknown number is an error in the demo church. Against the server it passes the check,
// as the server decides about it.
TEST_F(ServerImportTest, LeavesMemberNumbersToTheServer)
{
    const ImportRows gifts = rowsOf(ImportKind::contributions, {gift(2, {{"memberno", text("NOPE")}})});
    runTask(importer.validate(ImportKind::contributions, gifts));
    EXPECT_EQ(verdicts(gifts), QStringList{"2 ok"});
}

TEST_F(ServerImportTest, TakesTheServersVerdictOfEachRow)
{
    const ImportRows rows = readyMembers(5);
    answer = [](const Json& body) {
        const Json& r = body.at("members");
        // Tells the two pushes apart by size: the first has five records, the second only the one
        // left unanswered.
        if (r.size() < 5)
            return TestResponse::ok();  // the resend: no answer for it
        Json list = Json::array({answerFor(r[0], "created", "MBR-100"), answerFor(r[1], "exists", nullptr, "Already there"), answerFor(r[2], "updated"),
                                 answerFor(r[3], "invalid", nullptr, "Bad gender"), Json{{"syncId", "someone-else"}, {"status", "created"}}, Json(7)});
        // Four answers fit a row. The one with a foreign sync id and the bare 7 must be passed
        // over without upsetting the rest.
        return TestResponse::ok(Json{{"members", list}});
    };
    QList<std::pair<int, int>> progress;
    runTask(importer.importRows(ImportKind::members, rows, [&](int done, int total) { progress.append({done, total}); }));

    ASSERT_EQ(bodies.size(), 1);
    const Json& body = bodies.first();
    // A push of members carries no other key, not even an empty list of contributions.
    ASSERT_EQ(body.size(), 1u);
    ASSERT_EQ(body.at("members").size(), 5u);
    for (int i = 0; i < 5; ++i) {
        // A copy, since the sync id is taken out of it before the comparison.
        Json record = body.at("members")[size_t(i)];
        EXPECT_EQ(QString::fromStdString(record.at("syncId").get<std::string>()), rows->at(i).syncId.value_or(QString()));
        record.erase("syncId");
        // Apart from the sync id, the server gets exactly the data the check left in the row.
        EXPECT_EQ(record, rows->at(i).data);
    }
    // Both "exists" and "updated" count as duplicates, with or without a message. The last row got
    // no verdict and stays ok.
    EXPECT_EQ(verdicts(rows), (QStringList{"2 created MBR-100", "3 duplicate: Already there", "4 duplicate", "5 error: Bad gender", "6 ok"}));
    // Counts the rows sent, so the unanswered one is included.
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{5, 5}}));

    // The row the answer left out goes again, under the sync id it was first sent with.
    runTask(importer.importRows(ImportKind::members, rows));
    ASSERT_EQ(bodies.size(), 2);
    // Index 4 is the unanswered row. Keeping its sync id lets the server recognise it if it was
    // saved after all.
    EXPECT_EQ(syncIds(bodies.at(1)), QStringList{syncIds(bodies.at(0)).at(4)});
}

TEST_F(ServerImportTest, SendsReceiptLinesAsTheCentsTheCheckPassed)
{
    const ImportRows rows = roundingReceipts();
    runTask(importer.validate(ImportKind::contributions, rows));
    runTask(importer.importRows(ImportKind::contributions, rows));
    // All receipts fit into one push.
    ASSERT_EQ(bodies.size(), 1);
    const Json& sent = bodies.first().at("contributions");
    // Counts the receipts sent apart from k, because refused cases are in the table but not in the
    // push. If cases 0 and 2 were kept and case 1 refused, case 2 would be at sent[1].
    size_t next = 0;
    for (qsizetype k = 0; k < rows->size(); ++k) {
        const GiftLineCase& t = giftLineCases().at(k);
        SCOPED_TRACE(t.what);
        if (!t.kept) {
            EXPECT_EQ(verdict(rows->at(k)), QStringLiteral("error: Amounts must be greater than zero."));
            continue;
        }
        // Stops before reading past the end if a receipt is missing from the push.
        ASSERT_LT(next, sent.size());
        QList<double> amounts;
        for (const Json& line : sent[next++].at("lines"))
            amounts << line.at("amount").get<double>();
        EXPECT_EQ(amounts, *t.kept);
    }
    // Nothing was sent beyond the receipts that passed.
    EXPECT_EQ(next, sent.size());
}

TEST_F(ServerImportTest, AResendAfterALostAnswerShowsDuplicates)
{
    const ImportRows rows = readyMembers(3);
    // The memory of the test server: a sync id it has seen before is answered with "exists", a new
    // one with "created".
    QSet<QString> saved;
    answer = [&](const Json& body) {
        Json list = Json::array();
        for (const Json& record : body.at("members")) {
            const QString id = QString::fromStdString(record.at("syncId").get<std::string>());
            list.push_back(answerFor(record, saved.contains(id) ? "exists" : "created", "MBR-1"));
            saved.insert(id);
        }
        return TestResponse::ok(Json{{"members", list}});
    };
    // The server saves the first batch, but its answer never arrives.
    server.fault("POST", QStringLiteral("/api/v1/sync/push"), TestFault{.dropAnswer = true, .times = 1});
    EXPECT_THROW(runTask(importer.importRows(ImportKind::members, rows)), ApiException);
    // The handler did run, so the server holds all three members although the client saw a
    // failure.
    EXPECT_EQ(saved.size(), 3);
    // Without an answer the outcome is unknown, so the rows stay ready to be sent again.
    EXPECT_EQ(verdicts(rows), (QStringList{"2 ok", "3 ok", "4 ok"}));
    runTask(importer.validate(ImportKind::members, rows));  // checking again keeps the sync ids
    runTask(importer.importRows(ImportKind::members, rows));
    ASSERT_EQ(bodies.size(), 2);
    // The proof that matters: new ids in the second push would have made the server create the
    // members twice.
    EXPECT_EQ(syncIds(bodies.at(0)), syncIds(bodies.at(1)));
    EXPECT_EQ(verdicts(rows), (QStringList{"2 duplicate", "3 duplicate", "4 duplicate"}));
}

TEST_F(ServerImportTest, ATransportFailureAfterOneBatchKeepsItsVerdicts)
{
    // 600 rows go out as a batch of 500 and one of 100.
    const ImportRows rows = readyMembers(600);
    // The fault is set while the first push is being answered, so it strikes the second one and
    // leaves the first alone.
    answer = [this](const Json& body) {
        Json list = Json::array();
        for (const Json& record : body.at("members"))
            list.push_back(answerFor(record, "created", "MBR"));
        // The next request loses its connection.
        server.fault("POST", QStringLiteral("/api/v1/sync/push"), TestFault{.drop = true, .times = 1});
        return TestResponse::ok(Json{{"members", list}});
    };
    QList<std::pair<int, int>> progress;
    try {
        runTask(importer.importRows(ImportKind::members, rows, [&](int done, int total) { progress.append({done, total}); }));
        ADD_FAILURE() << "the import went through";
    } catch (const ApiException& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    ASSERT_EQ(bodies.size(), 1);
    // The server counts both requests, but the dropped one never reached the route's handler, so
    // bodies holds one.
    EXPECT_EQ(server.received("POST", QStringLiteral("/api/v1/sync/push")), 2);
    EXPECT_EQ(bodies.first().at("members").size(), 500u);
    // Index 499 ends the answered batch and index 500 begins the lost one, which stays ready to be
    // sent again.
    EXPECT_EQ(rows->at(499).status, ImportStatus::created);
    EXPECT_EQ(rows->at(500).status, ImportStatus::ok);
    // The lost batch is not reported.
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{500, 600}}));
}

}  // namespace
