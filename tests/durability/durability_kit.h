#pragma once
// What the kill tests and their writer (kill_writer) share: the church, the work's rows and
// gifts, and the checks of a church file left by a killed writer.
#include "data/import/excel_import.h"
#include "data/models/models.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDate>
#include <QString>
#include <QStringList>

#include <cmath>

namespace durability {

inline const QString kTenant = QStringLiteral("grace.test");
inline const QString kOffice = QStringLiteral("office@grace.test");

// Members with unique names and birthdays and no numbers: a run after a kill finds the rows
// saved before it by name and birthday.
inline QList<SheetRow> memberSheet(int rows)
{
    QList<SheetRow> out;
    for (int i = 1; i <= rows; ++i) {
        SheetRow r;
        r.row = i + 1;
        r.values.insert(QStringLiteral("firstname"), QStringLiteral("FIRST%1").arg(i));
        r.values.insert(QStringLiteral("lastname"), QStringLiteral("FAMILY%1").arg(i % 97));
        r.values.insert(QStringLiteral("gender"), i % 2 == 0 ? QStringLiteral("F") : QStringLiteral("M"));
        r.values.insert(QStringLiteral("dateofbirth"), QDate(1950, 1, 1).addDays(i));
        r.values.insert(QStringLiteral("maritalstatus"), QStringLiteral("001"));
        r.values.insert(QStringLiteral("phone"), QStringLiteral("07%1").arg(10000000 + i));
        out.append(r);
    }
    return out;
}

// Receipts of two rows each (two funds), under a reference of their own.
inline QString importReference(int receipt) { return QStringLiteral("IMP-%1").arg(receipt, 5, 10, QLatin1Char('0')); }
inline double importAmount(int receipt, int line) { return line == 0 ? 100.0 + receipt % 50 : 12.5 + receipt % 7; }

inline QList<SheetRow> giftSheet(int rows)
{
    QList<SheetRow> out;
    for (int i = 0; i < rows; ++i) {
        const int receipt = i / 2 + 1;
        SheetRow r;
        r.row = i + 2;
        r.values.insert(QStringLiteral("date"), QDate(2025, 6, 1).addDays(receipt % 150));
        r.values.insert(QStringLiteral("givername"), QStringLiteral("VISITOR %1").arg(receipt));
        r.values.insert(QStringLiteral("paymentmethod"), QStringLiteral("PAYBILL"));
        r.values.insert(QStringLiteral("reference"), importReference(receipt));
        r.values.insert(QStringLiteral("fund"), i % 2 == 0 ? QStringLiteral("001") : QStringLiteral("003"));
        r.values.insert(QStringLiteral("amount"), importAmount(receipt, i % 2));
        r.values.insert(QStringLiteral("receiptgroup"), QStringLiteral("R%1").arg(receipt));
        out.append(r);
    }
    return out;
}

inline QString streamReference(int i) { return QStringLiteral("STREAM-%1").arg(i, 5, 10, QLatin1Char('0')); }

inline NewContribution streamGift(const Lookups& lookups, int i)
{
    NewContribution c;
    c.contributorName = QStringLiteral("GIVER %1").arg(i);
    c.date = QDateTime(QDate(2025, 3, 1).addDays(i % 60), QTime(10, 0));
    c.paymentMethodId = lookups.paymentMethods.first().id;
    c.reference = streamReference(i);
    c.lines = {{lookups.funds.at(0).id, 50.0 + i % 13}, {lookups.funds.at(2).id, 7.25 + i % 5}};
    return c;
}

inline QStringList column(SQLite::Database& db, const char* sql)
{
    QStringList out;
    SQLite::Statement q(db, sql);
    while (q.executeStep()) {
        QStringList fields;
        for (int c = 0; c < q.getColumnCount(); ++c)
            fields << (q.getColumn(c).isNull() ? QStringLiteral("<null>") : QString::fromStdString(q.getColumn(c).getString()));
        out << fields.join(u'|');
    }
    return out;
}

// What is wrong with a church file after a kill: an integrity fault, a gift without lines or
// whose total is not their sum, a half-saved import row. Empty when all is well.
inline QStringList problems(const QString& path)
{
    QStringList out;
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    db.setBusyTimeout(5000);
    const QStringList integrity = column(db, "PRAGMA integrity_check");
    if (integrity != QStringList{QStringLiteral("ok")})
        out << QStringLiteral("integrity: ") + integrity.join(QStringLiteral("; "));
    for (const QString& gift : column(db, "SELECT c.number FROM contributions c WHERE NOT EXISTS "
                                          "(SELECT 1 FROM contribution_lines l WHERE l.contribution_id = c.id)"))
        out << QStringLiteral("gift %1 has no lines").arg(gift);
    for (const QString& gift : column(db, "SELECT c.number, c.total, SUM(l.amount) FROM contributions c "
                                          "JOIN contribution_lines l ON l.contribution_id = c.id GROUP BY c.id "
                                          "HAVING ABS(c.total - SUM(l.amount)) > 0.005"))
        out << QStringLiteral("gift total is not its lines' sum: ") + gift;
    // An imported receipt is whole: both its rows' lines.
    for (const QString& gift : column(db, "SELECT c.reference, COUNT(l.id) FROM contributions c "
                                          "JOIN contribution_lines l ON l.contribution_id = c.id "
                                          "WHERE c.reference LIKE 'IMP-%' GROUP BY c.id HAVING COUNT(l.id) <> 2"))
        out << QStringLiteral("imported receipt half saved: ") + gift;
    // An imported member (the sheet fills every field below) is whole.
    for (const QString& member : column(db, "SELECT id FROM members WHERE first_name LIKE 'FIRST%' AND (member_number IS NULL OR "
                                            "last_name IS NULL OR gender_id IS NULL OR date_of_birth IS NULL OR phone IS NULL)"))
        out << QStringLiteral("member %1 half saved").arg(member);
    for (const QString& twice : column(db, "SELECT first_name, last_name, date_of_birth FROM members "
                                           "GROUP BY first_name, last_name, date_of_birth HAVING COUNT(*) > 1"))
        out << QStringLiteral("member saved twice: ") + twice;
    for (const QString& twice : column(db, "SELECT reference FROM contributions WHERE reference IS NOT NULL "
                                           "GROUP BY reference HAVING COUNT(*) > 1"))
        out << QStringLiteral("gift saved twice: ") + twice;
    return out;
}

// The file's records as text, for comparing the end of interrupted runs with an
// uninterrupted one: what every table holds, without the times of the writes.
inline QStringList contents(const QString& path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    db.setBusyTimeout(5000);
    QStringList out;
    const auto add = [&](const char* name, const char* sql) {
        for (const QString& row : column(db, sql))
            out << QLatin1String(name) + u' ' + row;
    };
    add("member", "SELECT member_number, first_name, last_name, gender_id, date_of_birth, phone, sync_id IS NOT NULL "
                  "FROM members ORDER BY member_number, first_name");
    add("gift", "SELECT c.number, c.reference, c.date, c.status, c.total, c.contributor_name, "
                "(SELECT GROUP_CONCAT(fund_id || ':' || amount, ',') FROM (SELECT fund_id, amount FROM contribution_lines "
                "WHERE contribution_id = c.id ORDER BY fund_id, amount)) FROM contributions c ORDER BY c.number, c.reference");
    for (const char* table : {"campaigns", "groups", "group_members", "pledges", "services", "follow_ups", "documents", "sermons"})
        add(table, (std::string("SELECT sync_id FROM ") + table + " ORDER BY sync_id").c_str());
    add("document", "SELECT sync_id, length(content) FROM documents ORDER BY sync_id");
    add("sermon", "SELECT sync_id, length(cover_image) FROM sermons ORDER BY sync_id");
    return out;
}

}  // namespace durability
