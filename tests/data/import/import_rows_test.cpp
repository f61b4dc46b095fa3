// From a workbook's bytes to import rows: headers, values, dates, amounts, statuses and
// receipts, and the summaries the import screen shows.
#include "import_test_kit.h"

#include "core/network/api_exception.h"

#include <limits>

namespace {

// Runs the call and gives back the message of the ApiException it throws, so a test can compare
// failures as plain strings. A call that returns normally yields the marker "<no failure>", which
// no test can mistake for an exception with an empty message. An exception of another type is not
// caught here and fails the test that made the call.
QString failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ApiException& e) {
        return e.message();
    }
    return QStringLiteral("<no failure>");
}

// Sorted, so that a test can list the expected keys alphabetically without depending on the column
// order of the sheet.
QStringList rowKeys(const SheetRow& row)
{
    QStringList keys = row.values.keys();
    keys.sort();
    return keys;
}

TEST(HeaderKey, KeepsOnlyLettersAndDigits)
{
    for (const char* header : {"First Name", "first_name", "FIRST-NAME", "FirstName", " first name* "})
        EXPECT_EQ(headerKey(text(header)), QStringLiteral("firstname")) << header;
    EXPECT_EQ(headerKey(QStringLiteral("E-mail")), QStringLiteral("email"));
    EXPECT_EQ(headerKey(QStringLiteral("Phone 2")), QStringLiteral("phone2"));
    // Only ASCII letters count: the accented letter is dropped, not turned into a plain e, so
    // "Prénom" becomes "prnom" and not "prenom".
    EXPECT_EQ(headerKey(QString::fromUtf8("Prénom")), QStringLiteral("prnom"));
}

TEST(ReadSheet, ReadsHeadersFromRowOneOnly)
{
    // Two columns headed First name: the leftmost is read. A blank header is never read.
    const QList<SheetRow> rows = readSheet(workbook({
        {text("First name"), text("Last Name"), text("first NAME"), TestCell{}, text("Date of Birth")},
        {text("Jane"), text("Doe"), text("Ignored"), text("hidden"), QDate(1990, 3, 7)},
        {},
        {TestCell{}, TestCell{}, text("only in a repeated column"), text("and a blank one")},
        {text("  Peter "), text("Otieno"), TestCell{}, TestCell{}, 45352.0},
    }));
    // Four rows follow the headers but two come back. Row 3 is blank, and row 4 has text only
    // under the repeated header and the blank one, so nothing of it is read and it counts as blank
    // too. This is an ASSERT because the at() calls below need both rows.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).row, 2);
    // Five columns give three keys: "First name" and "first NAME" share one key, and the column
    // without a header has none.
    EXPECT_EQ(rowKeys(rows.at(0)), (QStringList{"dateofbirth", "firstname", "lastname"}));
    EXPECT_EQ(rows.at(0).values.value("firstname"), ImportValue(QStringLiteral("Jane")));
    EXPECT_EQ(rows.at(0).values.value("dateofbirth"), ImportValue(QDate(1990, 3, 7)));
    // Blank rows are dropped but keep their place in the numbering.
    EXPECT_EQ(rows.at(1).row, 5);
    // Text is trimmed on reading: the cell holds "  Peter ".
    EXPECT_EQ(rows.at(1).values.value("firstname"), ImportValue(QStringLiteral("Peter")));
    // The cell was written as the number 45352.0 without a date format, so it arrives as a whole
    // number and not as a date. Turning such a serial into a date is left to parseImportDate.
    EXPECT_EQ(rows.at(1).values.value("dateofbirth"), ImportValue(qint64(45352)));
}

// The rows of a sheet share its keys and keep only their values: a key without a value reads
// as none and is still there, and a change to one row reaches no other.
TEST(ReadSheet, RowsShareTheSheetsKeysAndChangeAlone)
{
    // Not const, because the second half of the test changes a row in place.
    QList<SheetRow> rows = readSheet(workbook({
        {text("First Name"), text("Last Name"), text("Phone")},
        {text("Jane"), TestCell{}, text("0712")},
        {TestCell{}, text("Otieno")},
    }));
    ASSERT_EQ(rows.size(), 2);
    for (const SheetRow& row : rows) {
        EXPECT_EQ(rowKeys(row), (QStringList{"firstname", "lastname", "phone"}));
        // The second data row stops after its second cell, yet it has the phone key as well: the
        // keys come from the header row, not from the cells a row happens to fill.
        EXPECT_TRUE(row.values.contains(QStringLiteral("phone")));
        EXPECT_FALSE(row.values.contains(QStringLiteral("email")));
    }
    EXPECT_EQ(rows.at(0).values.value("lastname"), ImportValue());
    // For a key without a value find gives nullptr although contains is true, so a caller that
    // must tell "column missing" from "cell blank" has to use contains.
    EXPECT_EQ(rows.at(0).values.find("lastname"), nullptr);
    EXPECT_EQ(rows.at(1).values.value("lastname"), ImportValue(QStringLiteral("Otieno")));

    // Taken before the changes below, so that it shows whether writing to rows[1] leaks into a
    // copy made earlier.
    const SheetRow copy = rows.at(1);
    // A key the header row never had. It must show up in this row alone, not in the keys the rows
    // share.
    rows[1].values.insert(QStringLiteral("email"), text("p@o.test"));
    // Inserting an empty value clears the cell but does not remove the key: lastname is still
    // among the keys checked next.
    rows[1].values.insert(QStringLiteral("lastname"), ImportValue());
    EXPECT_EQ(rowKeys(rows.at(1)), (QStringList{"email", "firstname", "lastname", "phone"}));
    EXPECT_EQ(rows.at(1).values.value("lastname"), ImportValue());
    EXPECT_EQ(copy.values.value("lastname"), ImportValue(QStringLiteral("Otieno")));
    EXPECT_FALSE(rows.at(0).values.contains(QStringLiteral("email")));
    EXPECT_FALSE(copy.values.contains(QStringLiteral("email")));
    EXPECT_EQ(rows.at(0).values.value("firstname"), ImportValue(QStringLiteral("Jane")));
}

TEST(ReadSheet, SaysWhatIsWrongWithTheFile)
{
    // The bytes begin with PK, as a zip archive does, so a look at the first two letters is not
    // enough to reject them; opening the workbook has to fail and be reported with this message.
    EXPECT_EQ(failureOf([] { readSheet(QByteArray("PK not really")); }), QStringLiteral("The file could not be read as an Excel (.xlsx) workbook."));
    // A sheet with nothing in it is a failure, whereas one that holds only headers, as on the next
    // line, is a valid import of no rows.
    EXPECT_EQ(failureOf([] { readSheet(workbook({})); }), QStringLiteral("The sheet is empty."));
    EXPECT_TRUE(readSheet(workbook({{text("First Name"), text("Last Name")}})).isEmpty());
    // Headers in row 2 are no headers: every row is dropped.
    EXPECT_TRUE(readSheet(workbook({{text("First Name"), text("Last Name")}, {text("Jane"), text("Doe")}}, 2)).isEmpty());
}

TEST(ParseRows, NamesTheMissingColumns)
{
    // Besides the required names, the cases cover other spellings that satisfy them: surname and
    // first for members, paidby and giftdate for contributions. When several columns are missing
    // they are listed in one message, separated by commas.
    const struct {
        ImportKind kind;
        QList<SheetRow> rows;
        const char* missing;  // nullptr: the check passes
    } cases[] = {
        {ImportKind::members, {sheetRow(2, {{"surname", text("Doe")}, {"first", text("Jane")}})}, nullptr},
        {ImportKind::members, {sheetRow(2, {{"firstname", text("Jane")}})}, "Last Name"},
        {ImportKind::members, {sheetRow(2, {{"email", text("a@b.co")}})}, "First Name, Last Name"},
        // A column counts when any row has it, even with no value.
        {ImportKind::members, {sheetRow(2, {{"firstname", text("J")}}), sheetRow(3, {{"lastname", std::monostate{}}})}, nullptr},
        {ImportKind::contributions,
         {sheetRow(2, {{"paidby", text("CASH")}, {"giftdate", text("2024-03-01")}, {"fund", text("TITHE")}, {"amount", 5.0}})},
         nullptr},
        {ImportKind::contributions, {sheetRow(2, {{"paymentmethod", text("CASH")}, {"fund", text("TITHE")}})}, "Date, Amount"},
    };
    for (const auto& c : cases) {
        // The parsed rows are thrown away, since only the header check matters here. It works on
        // the keys of all rows together, which is why the case with firstname in row 2 and
        // lastname in row 3 passes.
        const QString failure = failureOf([&] { parseRows(c.kind, c.rows); });
        if (c.missing == nullptr)
            EXPECT_EQ(failure, QStringLiteral("<no failure>"));
        else
            EXPECT_EQ(failure, QStringLiteral("The first row must hold the column headers; missing: %1. Get the template to see the layout.")
                                   .arg(QLatin1String(c.missing)));
    }
}

TEST(ParseImportDate, ReadsTheFormsUsersType)
{
    // Numbers are read as spreadsheet day serials: 45352 is 1 March 2024, and the fraction in
    // 45352.99 is a time of day that is cut off, not rounded up to the next day. 2958465 is 31
    // December 9999; 0 and 3000000 are refused. In text the day comes before the month, so
    // 01/03/26 is 1 March. Dots separate day-first dates only: 05.03.2024 is read, 2024.03.05 is
    // not. A blank cell gives neither a date nor an error.
    const struct {
        ImportValue value;
        std::optional<QDate> date;
        const char* error;  // the quoted text of the error, nullptr for none
    } cases[] = {
        {qint64(45352), QDate(2024, 3, 1), nullptr},
        {45352.99, QDate(2024, 3, 1), nullptr},
        {qint64(2958465), QDate(9999, 12, 31), nullptr},
        {qint64(0), std::nullopt, "0"},
        {qint64(3000000), std::nullopt, "3000000"},
        {QDate(2024, 2, 29), QDate(2024, 2, 29), nullptr},
        {text("2024-3-1T10:00"), QDate(2024, 3, 1), nullptr},
        {text("2026/3/1"), QDate(2026, 3, 1), nullptr},
        {text("2026-03-01 10:30"), QDate(2026, 3, 1), nullptr},
        {text("01/03/26"), QDate(2026, 3, 1), nullptr},
        {text("1.3.2026"), QDate(2026, 3, 1), nullptr},
        {text("1 Sept 2024"), QDate(2024, 9, 1), nullptr},
        {text("01-MAR-26"), QDate(2026, 3, 1), nullptr},
        {text("01/01/85"), QDate(2085, 1, 1), nullptr},  // two-digit years are 20xx
        {text("29/02/2023"), std::nullopt, "29/02/2023"},
        {text("2024-02-30"), std::nullopt, "2024-02-30"},  // year first decides: no day-first try
        {text("13/25/2024"), std::nullopt, "13/25/2024"},
        {text("1 Smarch 2024"), std::nullopt, "1 Smarch 2024"},
        {text("soon"), std::nullopt, "soon"},
        // The edges of the numeric forms: what follows a year-first date is let be, a
        // day-first one ends with a year of two to four ASCII digits.
        {text("2024-03-0155"), QDate(2024, 3, 1), nullptr},
        {text("2024-3-5xyz"), QDate(2024, 3, 5), nullptr},
        {text("05.03.2024"), QDate(2024, 3, 5), nullptr},
        {text("2024-123-5"), std::nullopt, "2024-123-5"},
        {text("2024.03.05"), std::nullopt, "2024.03.05"},
        {text("1/3/20245"), std::nullopt, "1/3/20245"},
        {text("1/3/2"), std::nullopt, "1/3/2"},
        {text("123/4/2024"), std::nullopt, "123/4/2024"},
        {text("1//2024"), std::nullopt, "1//2024"},
        {text("\u0661/\u0663/2026"), std::nullopt, "\u0661/\u0663/2026"},
        {std::monostate{}, std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        // A list and not a single string, so that a value reported twice fails the comparison
        // below, which expects exactly one message.
        QStringList errors;
        const std::optional<QDate> got = parseImportDate(c.value, [&](const QString& e) { errors << e; });
        // Only printed when a check fails, to show what the parser complained about.
        const QString shown = errors.isEmpty() ? QString() : errors.first();
        EXPECT_EQ(got, c.date) << shown.toStdString();
        if (c.error == nullptr)
            EXPECT_TRUE(errors.isEmpty()) << shown.toStdString();
        else
            EXPECT_EQ(errors, QStringList{QStringLiteral("'%1' is not a date (use 2026-03-01, 01/03/2026 or 01-Mar-2026).").arg(text(c.error))});
    }
}

TEST(ParseRows, MembersCarryTheirFieldsInTheWireForm)
{
    // The first row uses alternative headers such as surname, sex, dob and idno, and mixes text,
    // numbers and a real date. The second has two bad dates and a number too large for a 64-bit
    // integer.
    const QList<ImportRow> rows = parseRows(
        ImportKind::members,
        {sheetRow(2, {{"memberno", text("mbr-7")},     {"firstname", text("Jane")},       {"othernames", text("Wanjiku")},
                      {"surname", text("Doe")},        {"sex", text("F")},                {"dob", text("07/03/1990")},
                      {"phone", qint64(712345678)},    {"idno", 12345678.0},               {"baptised", text("No")},
                      {"baptismdate", text("2001-05-06")}, {"joined", QDate(2020, 1, 2)},  {"status", text("active")}}),
         sheetRow(3, {{"firstname", text("Peter")}, {"lastname", text("Otieno")}, {"dateofbirth", text("31/02/1990")},
                      {"baptized", text("x")}, {"baptismdate", text("someday")}, {"memberid", 1e20}})});
    ASSERT_EQ(rows.size(), 2);
    const ImportRow& jane = rows.at(0);
    // Comparing the dumped text also fixes the order of the fields and the explicit nulls for
    // columns the sheet lacks. Numbers in text fields lose their decimals, so 12345678.0 becomes
    // "12345678". The Baptised cell says No, but isBaptized is true because the row has a readable
    // baptism date.
    EXPECT_EQ(QString::fromStdString(jane.data.dump()),
              QStringLiteral("{\"memberNumber\":\"MBR-7\",\"firstName\":\"Jane\",\"middleName\":\"Wanjiku\",\"lastName\":\"Doe\",\"gender\":\"F\","
                             "\"dateOfBirth\":\"1990-03-07\",\"maritalStatus\":null,\"phone\":\"712345678\",\"alternatePhone\":null,"
                             "\"email\":null,\"idNumber\":\"12345678\",\"address\":null,\"residence\":null,\"occupation\":null,"
                             "\"memberStatus\":\"active\",\"membershipType\":null,\"campus\":null,\"joinDate\":\"2020-01-02\","
                             "\"isBaptized\":true,\"baptismDate\":\"2001-05-06\"}"));
    EXPECT_EQ(jane.label, QStringLiteral("2"));
    // The name is put in capitals and the date is shown with a month name, while the data above
    // keeps the name as typed and the date in ISO form.
    EXPECT_EQ(jane.summary, QString::fromUtf8("JANE WANJIKU DOE · F · 07-Mar-1990 · 712345678"));
    EXPECT_TRUE(jane.errors.isEmpty());

    const ImportRow& peter = rows.at(1);
    // A bad date does not stop the row: each one adds an error that starts with its field's label,
    // and both are reported together.
    EXPECT_EQ(peter.errors, (QStringList{QStringLiteral("Date of birth: '31/02/1990' is not a date (use 2026-03-01, 01/03/2026 or 01-Mar-2026)."),
                                         QStringLiteral("Baptism date: 'someday' is not a date (use 2026-03-01, 01/03/2026 or 01-Mar-2026).")}));
    // The baptism date "someday" could not be read, so here only the "x" can make this true.
    EXPECT_TRUE(peter.data["isBaptized"].get<bool>());  // as the Baptised column says
    // 1e20 is above the largest qint64, about 9.2e18, and must still be written out in full digits
    // rather than with an exponent.
    EXPECT_EQ(field(peter, "memberNumber"), QStringLiteral("100000000000000000000"));
    // The unreadable birth date is left out of the summary, along with its separator.
    EXPECT_EQ(peter.summary, QString::fromUtf8("PETER OTIENO"));
    // Without any name the name still takes its place.
    EXPECT_EQ(parseRows(ImportKind::members, {sheetRow(4, {{"firstname", std::monostate{}}, {"lastname", std::monostate{}}, {"gender", text("M")}})})
                  .first()
                  .summary,
              QString::fromUtf8(" · M"));
}

// A contribution row that passes the header check by itself: date, payment method, fund and amount
// are filled in, so each test names only the cells it is about.
SheetRow giftRow(int row, std::initializer_list<std::pair<const char*, ImportValue>> extra)
{
    SheetRow r = sheetRow(row, {{"date", text("2024-03-01")}, {"paymentmethod", text("CASH")}, {"fund", text("TITHE")}, {"amount", 100.0}});
    // Added after the defaults, so an extra value replaces the default under the same key. An
    // empty value therefore blanks a default cell, as the fund of row 7 in the receipt test does.
    for (const auto& [key, value] : extra)
        r.values.insert(QString::fromLatin1(key), value);
    return r;
}

TEST(ParseRows, ReadsAmountsAndSaysWhichAreNoNumbers)
{
    // A refused amount is read as 0 and reported, and a blank one is 0 without an error. NaN and
    // the infinities are refused by name, and 1e999 because it is too large for a double. In
    // "1.500,00" the comma is taken out, which leaves "1.50000", or 1.5.
    const struct {
        ImportValue amount;
        double read;
        const char* error;
    } cases[] = {
        {text("1,500"), 1500, nullptr},
        {text("1.500,00"), 1.5, nullptr},  // commas go before reading
        {text("+25"), 25, nullptr},
        {qint64(12), 12, nullptr},
        {std::monostate{}, 0, nullptr},
        {text("12 KES"), 0, "'12 KES' is not a number."},
        {text("NaN"), 0, "'NaN' is not a number."},
        {text("Infinity"), 0, "'Infinity' is not a number."},
        {text("-inf"), 0, "'-inf' is not a number."},
        {text("1e999"), 0, "'1e999' is not a number."},
        {true, 0, "'true' is not a number."},
    };
    for (const auto& c : cases) {
        const ImportRow row = parseRows(ImportKind::contributions, {giftRow(2, {{"amount", c.amount}})}).first();
        EXPECT_EQ(row.data["lines"][0]["amount"].get<double>(), c.read);
        // The message has no row number, as the receipt consists of a single row. Rows merged into
        // one receipt get a "Row 6:" prefix instead.
        EXPECT_EQ(row.errors, c.error ? QStringList{text(c.error)} : QStringList{});
    }
}

TEST(ParseRows, ReadsGiftStatuses)
{
    // Case does not matter and "p" is enough for posted. A blank status means posted, but an
    // unknown one falls back to draft and adds an error that quotes it in lower case.
    const struct {
        ImportValue status;
        const char* read;
        const char* error;
    } cases[] = {
        {text("Posted"), "posted", nullptr}, {text("p"), "posted", nullptr},   {text("DRAFT"), "draft", nullptr},
        {std::monostate{}, "posted", nullptr}, {text("Void"), "draft", "Status 'void' must be Posted or Draft."},
    };
    for (const auto& c : cases) {
        const ImportRow row = parseRows(ImportKind::contributions, {giftRow(2, {{"status", c.status}})}).first();
        EXPECT_EQ(field(row, "status"), text(c.read));
        EXPECT_EQ(row.errors, c.error ? QStringList{text(c.error)} : QStringList{});
    }
}

TEST(ParseRows, MergesTheRowsOfAReceipt)
{
    // Rows 5 to 7 belong together: the group is compared without regard to case, and it is found
    // under either of the headers receiptgroup and group. Row 8 has no group and stays a receipt
    // of its own.
    const QList<ImportRow> rows = parseRows(
        ImportKind::contributions,
        {giftRow(5, {{"receiptgroup", text("a")}, {"memberno", text("mbr001")}, {"reference", qint64(4455)}, {"amount", text("1,500")}}),
         giftRow(6, {{"receiptgroup", text("A")}, {"fund", text("BUILDING")}, {"amount", text("two")}, {"date", text("never")},
                  {"paymentmethod", text("CHEQUE")}}),
         giftRow(7, {{"group", text("a")}, {"fund", std::monostate{}}, {"amount", 50.5}}),
         giftRow(8, {{"giver", text("Visitor Vee")}, {"date", text("1 March 2024")}, {"amount", text("x")}})});
    ASSERT_EQ(rows.size(), 2);
    const ImportRow& receipt = rows.at(0);
    EXPECT_EQ(receipt.label, QStringLiteral("5-7"));
    // Date, member, method and reference come from row 5, the first of the group; rows 6 and 7 add
    // just one line each. The unreadable "two" stays in as a line of 0, so the lines still match
    // the rows of the sheet.
    EXPECT_EQ(QString::fromStdString(receipt.data.dump()),
              QStringLiteral("{\"date\":\"2024-03-01\",\"memberNumber\":\"MBR001\",\"contributorName\":null,\"isAnonymous\":false,"
                             "\"paymentMethod\":\"CASH\",\"reference\":\"4455\",\"currency\":null,\"status\":\"posted\",\"lines\":["
                             "{\"fund\":\"TITHE\",\"amount\":1500.0},{\"fund\":\"BUILDING\",\"amount\":0.0},{\"fund\":null,\"amount\":50.5}]}"));
    // Only the amount of a merged row is read; its date and method are not.
    EXPECT_EQ(receipt.errors, QStringList{QStringLiteral("Row 6: 'two' is not a number.")});
    // A line without a fund shows "?" in its place, and amounts always get two decimals: 50.5 is
    // shown as 50.50.
    EXPECT_EQ(receipt.summary, QString::fromUtf8("01-Mar-2024 · MBR001 · TITHE 1500.00 + BUILDING 0.00 + ? 50.50 · CASH · 4455"));

    const ImportRow& visitor = rows.at(1);
    EXPECT_EQ(visitor.label, QStringLiteral("8"));
    EXPECT_EQ(visitor.errors, QStringList{QStringLiteral("'x' is not a number.")});
    EXPECT_EQ(visitor.summary, QString::fromUtf8("01-Mar-2024 · VISITOR VEE · TITHE 0.00 · CASH"));
    const ImportRow anonymous =
        parseRows(ImportKind::contributions, {giftRow(9, {{"anonymous", text("yes")}, {"memberno", text("M1")}, {"date", text("later")}})}).first();
    EXPECT_EQ(anonymous.errors, QStringList{QStringLiteral("Date: 'later' is not a date (use 2026-03-01, 01/03/2026 or 01-Mar-2026).")});
    // The anonymous flag wins over the member number M1 in the summary, and the date that could
    // not be read is left out.
    EXPECT_EQ(anonymous.summary, QString::fromUtf8("ANONYMOUS · TITHE 100.00 · CASH"));
}

TEST(ParseRows, ReadsWorkbookCellsEndToEnd)
{
    // Whole numbers typed where text is meant read without decimals.
    const QList<ImportRow> rows = parseRows(ImportKind::contributions, readSheet(workbook({
        {text("Gift Date"), text("Member No"), text("Paid By"), text("Ref"), text("Fund"), text("Amount"), text("Receipt")},
        {QDate(2024, 3, 1), 1042.0, text("CASH"), 778899.0, text("TITHE"), 1500.0, text("r1")},
        {TestCell{}, TestCell{}, TestCell{}, TestCell{}, text("OFFERINGS"), 200.25, text("R1")},
    })));
    // The second data row has only a fund, an amount and a receipt. "r1" and "R1" are the same
    // group, so it joins the row above and needs no date or payment method of its own.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().label, QStringLiteral("2-3"));
    // A workbook stores 1042 as a floating-point number; the member number must not become
    // "1042.0".
    EXPECT_EQ(field(rows.first(), "memberNumber"), QStringLiteral("1042"));
    EXPECT_EQ(field(rows.first(), "reference"), QStringLiteral("778899"));
    EXPECT_EQ(field(rows.first(), "date"), QStringLiteral("2024-03-01"));
    EXPECT_EQ(rows.first().data["lines"].size(), 2u);
}

}  // namespace
