// The targets' seed inputs, made by code so the repository holds no binary files.
#include "fuzz_kit.h"

#include "core/utils/xlsx_writer.h"

#include <QDate>

#include <variant>

namespace fuzzkit {
namespace {

// Each item is copied up to its first zero byte, because a QByteArray made from a C string ends
// there. A seed that has to hold a zero byte therefore can't pass through here whole; the answer
// and sync seeds add such a byte by joining a char to the finished bytes.
QList<QByteArray> texts(std::initializer_list<const char*> items)
{
    QList<QByteArray> out;
    for (const char* item : items)
        out.append(QByteArray(item));
    return out;
}

// Records as the church server sends them.
const QList<QByteArray>& records()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. The records give like fields in several forms: an id as 1 and as "2", an amount as
    // 1000 and as "500.50". The last one has three spellings of one key, an hour of 25, a text
    // number beyond a double's range (1e400), and the largest unsigned and smallest signed 64-bit
    // integers.
    static const QList<QByteArray> all = texts({
        R"({"id":7,"memberNumber":"MBR/2020/000001","firstName":"Jane","middleName":null,"lastName":"Wanjiku","fullName":"Jane Wanjiku","phone":"254711000111","email":"jane@grace.test","gender":"F","memberStatus":"ACTIVE","dateOfBirth":"1990-05-17T00:00:00","joinDate":"2015-01-04","isBaptized":true})",
        R"({"items":[{"id":1,"firstName":"A","lastName":"B"},{"id":"2","firstName":"C"}],"total":"2"})",
        R"({"id":12,"number":"PMT/2024/000002","date":"2024-03-03T10:15:00Z","memberId":7,"memberName":"Jane Wanjiku","total":1500.5,"currency":"KES","status":"posted","lines":[{"fundId":1,"fund":"TITHE","amount":1000},{"fundId":6,"fund":"BUILDING","amount":"500.50","pledgeId":3}]})",
        R"({"success":true,"data":{"kpis":[{"label":"Members","value":120,"change":-2.5}],"trend":[{"label":"Jan","value":10.5}],"recentGifts":[{"id":1,"amount":20,"date":"2024-01-01"}],"birthdays":[{"name":"X","date":"2024-02-29"}],"topGivers":[{"name":"Y","total":1e6}]}})",
        R"({"genders":[{"id":1,"code":"F","name":"Female","isActive":true}],"currencies":[{"id":1,"code":"KES","name":"Shilling","isBase":true,"rate":1}],"paymentMethods":[{"id":2,"code":"002","name":"M-PESA"}],"funds":[{"id":1,"code":"001","name":"TITHE"}],"sermonTypes":[{"id":1,"code":"SERMON","name":"Sermon"}],"documentCategories":[{"id":1,"code":"MINUTES","name":"Minutes"}]})",
        R"({"id":3,"userName":"jane@grace.test","displayName":"Jane","church":{"id":12,"name":"Grace","key":"grace.test"},"permissions":{"isAdmin":false,"entities":[{"entity":"members","canRead":true,"canCreate":"true","canUpdate":1,"canDelete":null}]},"roles":["Users"]})",
        R"({"kind":"members","title":"Members","columns":[{"key":"name","label":"Name","type":"text"},{"key":"total","label":"Total","type":"money"}],"rows":[{"name":"A","total":12.5},{"name":null,"total":"x"}],"kinds":[{"key":"members","label":"Members"}]})",
        R"({"id":5,"title":"Walking in faith","type":"SERMON","topic":"001","speaker":"Rev. Kamau","date":"2024-03-03","youTubeUrl":"https://youtu.be/x","isPublished":true,"hasCover":false,"category":"MINUTES","fileName":"a.pdf","size":2048})",
        R"({"id":9,"name":"NEW SANCTUARY","goal":100000,"raised":2500.75,"startDate":"2024-01-01","endDate":null,"isActive":true,"members":[{"id":1,"memberId":7,"role":"LEADER","joinedOn":"2021-05-02"}],"date":"2024-03-03","men":40,"women":"50"})",
        R"([{"syncId":"a","status":"created","id":14,"number":" PMT/2024/000009 "},{"syncId":"b","status":"error","message":"bad"},{"syncId":"c","status":"deleted"}])",
        R"({"ID":1,"Id":2,"id":3,"FIRSTNAME":"upper","date":"+2024-03-01T25:61:00","amount":"1e400","n":18446744073709551615,"m":-9223372036854775808,"f":1.7976931348623157e308})",
    });
    return all;
}

// Rows of a workbook: text, number or date cells, blank for none.
using SeedCell = std::variant<std::monostate, QString, double, QDate>;

// Writes one sheet, with the cell's place in the lists as its zero-based row and column. Rows may
// differ in length, and an empty list still takes up its row index, so the rows after it keep
// their distance from the top.
QByteArray workbookOf(const QList<QList<SeedCell>>& rows, const QString& name = QStringLiteral("Sheet1"))
{
    XlsxWriter writer;
    XlsxWriter::Sheet sheet = writer.addSheet(name);
    // Both formats are made once, before the loop, and shared by the cells that use them.
    const XlsxWriter::Format day = writer.format({.numberFormat = QStringLiteral("yyyy-mm-dd")});
    const XlsxWriter::Format money = writer.format({.builtInFormat = 4});
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const SeedCell& cell = rows.at(r).at(c);
            // A blank cell holds std::monostate, matches none of the three branches and so gets no
            // call at all. It is absent from the sheet, which is not the same as a cell with an
            // empty text.
            if (const QString* s = std::get_if<QString>(&cell))
                sheet.text(r, c, *s);
            else if (const double* d = std::get_if<double>(&cell))
                sheet.number(r, c, *d, c % 2 == 0 ? nullptr : money);
            else if (const QDate* d = std::get_if<QDate>(&cell))
                sheet.date(r, c, *d, day);
        }
    }
    return writer.finish();
}

// Turns a literal into the text alternative of SeedCell. The bytes are read as UTF-8, which the
// accented sheet name below needs.
QString q(const char* s) { return QString::fromUtf8(s); }

const QList<QByteArray>& workbooks()
{
    // The lambda runs once, on the first call, so the workbooks are written a single time and then
    // shared by the xlsx and xlsx_parts seeds.
    static const QList<QByteArray> all = [] {
        QList<QByteArray> out;
        // A members sheet. The second person has no member number, a date of birth and a phone
        // held as plain numbers, the marital status as a name where the first row has a code, and
        // a lower case "no".
        out.append(workbookOf({
            {q("Member No"), q("First Name*"), q("Last Name*"), q("Gender*"), q("Date of Birth*"), q("Marital Status*"), q("Phone"), q("Email"), q("Baptised")},
            {q("MBR/2024/000001"), q("Jane"), q("Wanjiku"), q("F"), QDate(1990, 5, 17), q("002"), q("0711 000 111"), q("jane@grace.test"), q("Yes")},
            {SeedCell(), q("John"), q("Otieno"), q("M"), 32874.0, q("Single"), 254722000222.0, SeedCell(), q("no")},
        }));
        // A contributions sheet. The first two rows share the receipt group R1, the member and the
        // reference, and differ in fund and amount. The last row gives its date and its amount as
        // text, the amount with a thousands comma, and leaves out member, reference, currency and
        // group.
        out.append(workbookOf({
            {q("Date*"), q("Member No"), q("Giver Name"), q("Payment Method*"), q("Reference"), q("Currency"), q("Fund*"), q("Amount*"), q("Receipt Group")},
            {QDate(2024, 3, 3), q("MBR/2020/000001"), SeedCell(), q("M-PESA"), q("QX12"), q("KES"), q("TITHE"), 1000.0, q("R1")},
            {QDate(2024, 3, 3), q("MBR/2020/000001"), SeedCell(), q("M-PESA"), q("QX12"), q("KES"), q("BUILDING"), 500.5, q("R1")},
            {q("2024-03-04"), SeedCell(), q("Visitor"), q("CASH"), SeedCell(), SeedCell(), q("OFFERING"), q("1,200.00"), SeedCell()},
        }));
        // A single row with nothing below it, on a sheet whose name is not plain ASCII.
        out.append(workbookOf({{q("only a header")}}, q("Données")));
        // Two empty rows come first and the third starts with a blank, so the first written cell
        // is at row 2, column 1. Its text contains the workbook format's escape for a carriage
        // return, followed by a negative zero, a number near a double's limit and a date in the
        // year 9999.
        out.append(workbookOf({{}, {}, {SeedCell(), q("_x000D_ escaped"), -0.0, 1e308, QDate(9999, 12, 31)}}));
        return out;
    }();
    return all;
}

// A workbook's parts in the parts target's layout.
QByteArray partsOf(const QByteArray& workbook)
{
    // The sections follow the order of workbookPartNames(), not the order of the archive, because
    // runXlsxParts gives each section its name by position alone. Entries whose name is not in
    // that list are left out.
    const QList<std::pair<QByteArray, QByteArray>> entries = unzipAll(workbook);
    QByteArray out;
    const QList<QByteArray>& names = workbookPartNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The separator is written even when the part before it was not found. With three names
        // and the second part absent the result is first, separator, separator, third, so the
        // third part keeps its place and the empty section is skipped on reading.
        if (i > 0)
            out.append(partSeparator);
        for (const auto& [name, content] : entries) {
            if (name == names.at(i))
                out.append(content);
        }
    }
    return out;
}

}  // namespace

// Picks the inputs by the target's name, each in the layout that its target reads. A name that
// matches nothing gets an empty list, and the replay program ends with an error for a target
// without seeds, so a new target needs a branch here.
QList<QByteArray> seeds(const QString& target)
{
    if (target == QLatin1String("json"))
        return records();
    if (target == QLatin1String("answer")) {
        QList<QByteArray> out;
        // Every record is also an answer's body. A leading byte of 0 selects the first status and
        // the first content type in runAnswer: 200 and application/json.
        for (const QByteArray& r : records())
            out.append(char(0) + r);
        // The first byte is split as in runAnswer. "\x03" is 400 with a JSON body; "\x1a" is 26,
        // so 26 % 14 = 12 gives 503 and 26 / 16 = 1 gives the second content type, JSON with a
        // charset, over an HTML body. "\x08" alone is 422 with no body.
        out.append(texts({
            "\x03{\"success\":false,\"message\":\"Validation failed\",\"data\":{\"errors\":{\"phone\":[\"taken\"]}}}",
            "\x1a<html><body>Bad gateway</body></html>",
            "\x0a  Server is down for maintenance  ",
            "\x04{\"title\":\"Unauthorized\",\"status\":401}",
            "\x01{\"success\":true,\"data\":{\"results\":[{\"syncId\":\"x\",\"status\":\"exists\",\"serverSyncId\":\"y\"}]}}",
            "\x08",
        }));
        return out;
    }
    // These records point at the rows that the Church in the sync target starts with, by sync ids
    // such as m1-sync, c1-sync and p1-sync, so the two have to change together. The record with
    // k1-sync names a contribution already there, while k2 is a new one whose lines, 1000 and 500,
    // add up to its total.
    if (target == QLatin1String("sync")) {
        // The first byte is the kind's place in the sync's order.
        const std::pair<char, const char*> records[] = {
            {0, "{\"syncId\":\"m2-sync\",\"memberNumber\":\"MBR/2024/000002\",\"firstName\":\"JOHN\",\"lastName\":\"OTIENO\",\"gender\":\"M\",\"dateOfBirth\":\"1985-02-03T00:00:00\",\"maritalStatus\":\"001\",\"phone\":\"254722000222\",\"isBaptized\":true,\"updatedAt\":\"2024-03-04T08:00:00.123456Z\"}"},
            {0, "[{\"syncId\":\"m1-sync\",\"firstName\":\"JANE\",\"lastName\":\"W\"},{\"syncId\":\"M1-SYNC\",\"firstName\":null}]"},
            {1, "{\"syncId\":\"c2\",\"name\":\"ROOF\",\"fund\":\"006\",\"goal\":\"5000\",\"startDate\":\"2024-02-01\",\"isActive\":false}"},
            {2, "{\"syncId\":\"g2\",\"code\":\"YOUTH\",\"name\":\"YOUTH\",\"type\":\"fellowship\",\"leaderSyncId\":\"m1-sync\",\"meetingTime\":\"18:00\"}"},
            {3, "{\"syncId\":\"gm2\",\"groupSyncId\":\"g1-sync\",\"memberSyncId\":\"m1-sync\",\"role\":\"MEMBER\",\"joinedOn\":\"2024-01-01\"}"},
            {4, "{\"syncId\":\"p2\",\"number\":\"PLG/2024/000002\",\"campaignSyncId\":\"c1-sync\",\"memberSyncId\":\"m1-sync\",\"amount\":2400.5,\"pledgeDate\":\"2024-01-07\",\"frequency\":\"MONTHLY\",\"status\":\"ACTIVE\"}"},
            {5, "{\"syncId\":\"k2\",\"number\":\"PMT/2024/000003\",\"date\":\"2024-03-04\",\"memberSyncId\":\"m1-sync\",\"paymentMethod\":\"002\",\"currency\":\"KES\",\"exchangeRate\":1,\"status\":\"posted\",\"total\":1500,\"lines\":[{\"fund\":\"001\",\"amount\":1000},{\"fund\":\"006\",\"amount\":500,\"pledgeSyncId\":\"p1-sync\"}]}"},
            {5, "{\"syncId\":\"k1-sync\",\"status\":\"voided\",\"total\":\"12\",\"lines\":[]}"},
            {6, "{\"syncId\":\"s2\",\"date\":\"2024-03-10\",\"serviceType\":\"SUNDAY_1\",\"men\":10,\"women\":\"12\",\"youth\":1.5}"},
            {7, "{\"syncId\":\"f2\",\"memberSyncId\":\"m1-sync\",\"type\":\"FIRST_VISIT\",\"status\":\"done\",\"dueDate\":\"2024-03-10\"}"},
            {8, "{\"syncId\":\"d2\",\"title\":\"Minutes\",\"category\":\"MINUTES\",\"memberSyncId\":\"\",\"fileName\":\"m.txt\",\"size\":22}"},
            {9, "{\"syncId\":\"sr2\",\"title\":\"Hope\",\"type\":\"SERMON\",\"date\":\"2024-03-05\",\"isPublished\":true,\"coverImage\":\"/9j/4AAQ\",\"hasCover\":true}"},
        };
        QList<QByteArray> out;
        // The kind is joined as a char, so kind 0 stays a real first byte. Written into the
        // literal, it would have ended the C string before the record.
        for (const auto& [kind, record] : records)
            out.append(kind + QByteArray(record));
        return out;
    }
    if (target == QLatin1String("xlsx"))
        return workbooks();
    // The same workbooks again, unpacked, so a change to an input alters the content of a part and
    // not the zip around it.
    if (target == QLatin1String("xlsx_parts")) {
        QList<QByteArray> out;
        for (const QByteArray& w : workbooks())
            out.append(partsOf(w));
        return out;
    }
    if (target == QLatin1String("import")) {
        // Two seeds, not one for each line: only the comma after the last members row divides the
        // literals. Cells use the marks that cellOf reads, so "~32874" is a real, "#500" an
        // integer and "@2024-03-03" a date. The unmarked "31/02/2024" stays text and names a day
        // that does not exist. The line break at the end of each seed makes one more row, with no
        // values.
        return texts({
            "members\nMember No|First Name*|Last Name*|Gender*|Date of Birth*|Marital Status*|Phone|Email|Baptised|Baptism Date\n"
            "MBR/2024/000001|Jane|Wanjiku|F|@1990-05-17|002|0711000111|jane@grace.test|Yes|@2001-01-01\n"
            "|John|Otieno|M|~32874|001|#254722000222||no|\n"
            "|Jane|Wanjiku|F|@1990-05-17|002|0711000111|JANE@grace.test|!t|\n",
            "contributions\nDate*|Member No|Giver Name|Payment Method*|Reference|Currency|Fund*|Amount*|Receipt Group|Status\n"
            "@2024-03-03|MBR/2020/000001||002|QX12|KES|001|~1000|R1|posted\n"
            "@2024-03-03|MBR/2020/000001||002|QX12|KES|006|#500|R1|posted\n"
            "2024-03-04||Visitor|CASH||USD|OFFERING|1,200.00||draft\n"
            "31/02/2024||Visitor|001|||001|-5|R2|\n",
        });
    }
    if (target == QLatin1String("typed")) {
        // Short texts in the forms a person might type: amounts with and without digits around the
        // point, phone numbers, dates with and without a zone, server addresses, names with uneven
        // spaces. The last is one character of four UTF-8 bytes, which takes two units in a
        // QString.
        return texts({"1,500.50", "-5", ".5", "5.", "0", "1e5", "+254 711 000 111", "0711-000-111", "00254711000111",
                      "2024-03-01", "2024-03-01T07:15:30.123Z", "2024-03-01T07:15:30+03:00", "2024-03-01 07:15",
                      "api.grace.test/", "192.168.1.10:8080", "https://x.test///", "  Jane  mary   WANJIKU ", "\xf0\x9f\x99\x8f"});
    }
    return {};
}

}  // namespace fuzzkit
