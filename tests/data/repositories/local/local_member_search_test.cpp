// The member register's search against a plain scan of the members table: the same members,
// in the same order, with the same total, for terms of every kind a clerk types.
#include "local_repo_fixture.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

#include <random>

namespace {

class MemberSearchScanTest : public LocalRepoTest {
protected:
    // Members written straight into the file, with the texts a search can trip on: lower case
    // from other tools, non-ASCII letters, blanks inside a name, no middle name or an empty
    // one, % and _ in names, no number, e-mail or phone, and many equal names.
    void writeMembers(int count) const
    {
        std::mt19937 random(11);
        const auto below = [&](int n) { return int(random() % unsigned(n)); };
        const char* firsts[] = {"JOHN", "MARY", "MARY ANN", "josé", "JOSÉ", "ØYVIND", "PETER", "mary", "JOHNSON", "ANN"};
        const char* middles[] = {nullptr, nullptr, "", "WANJIKU", "ann", "DE LA", "É"};
        const char* lasts[] = {"SMITH", "O'NEIL", "KAMAU", "100%", "DE_LA", "smith", "ÅSA", "OTIENO"};
        const char* emails[] = {nullptr, "john@example.org", "MARY@EXAMPLE.ORG", "a_b@church.ke", "50%@x.org"};
        const char* phones[] = {nullptr, "254712345678", "254733000111", "254700071000", "0712 000"};
        const qint64 statuses[] = {lookupId("member_status", "ACTIVE"), lookupId("member_status", "INACTIVE")};
        const qint64 types[] = {lookupId("membership_type", "MEMBER"), lookupId("membership_type", "VISITOR")};

        SQLite::Transaction transaction(sql());
        SQLite::Statement q(sql(), "INSERT INTO members (first_name, middle_name, last_name, member_number, phone, email, member_status_id, "
                                   "membership_type_id, sync_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, lower(hex(randomblob(16))))");
        for (int i = 0; i < count; ++i) {
            q.bind(1, firsts[below(10)]);
            const char* middle = middles[below(7)];
            middle ? q.bind(2, middle) : q.bind(2);
            q.bind(3, lasts[below(8)]);
            const int numbering = below(6);
            if (numbering == 0)
                q.bind(4);
            else
                q.bind(4, QStringLiteral("%1/%2/%3").arg(numbering < 3 ? "APP-MBR" : "mbr").arg(2020 + below(7)).arg(i + 1, 6, 10, QChar(u'0')).toStdString());
            const char* phone = phones[below(5)];
            phone ? q.bind(5, phone) : q.bind(5);
            const char* email = emails[below(5)];
            email ? q.bind(6, email) : q.bind(6);
            q.bind(7, static_cast<int64_t>(statuses[below(4) == 0 ? 1 : 0]));
            q.bind(8, static_cast<int64_t>(types[below(5) == 0 ? 1 : 0]));
            q.exec();
            q.reset();
        }
        transaction.commit();
    }

    // The ids the search's rule finds, straight over the table: the full name with the middle
    // name or without it, the number, the phone's digits from three on, the e-mail, each in
    // SQLite's upper case, ordered as the list is; then those the filter keeps (the list
    // without a search).
    QList<qint64> scanned(const QString& filter, const QString& term) const
    {
        QSet<qint64>& kept = m_kept[filter];
        if (kept.isEmpty()) {
            for (const qint64 id : idsOf(runTask(repo->members(filter, std::nullopt, 100000))))
                kept.insert(id);
        }
        const QString s = term.trimmed().toUpper();
        const QString pattern = u'%' + s + u'%';
        QString digits;
        for (const QChar c : s) {
            if (c >= u'0' && c <= u'9')
                digits.append(c);
        }
        QString sql = QStringLiteral("SELECT id FROM members WHERE ");
        sql += QStringLiteral("(UPPER(first_name || ' ' || IFNULL(middle_name, '') || ' ' || last_name) LIKE ?1 OR UPPER(first_name || ' ' || last_name) LIKE ?1 "
                              "OR UPPER(IFNULL(member_number, '')) LIKE ?1 OR UPPER(IFNULL(email, '')) LIKE ?1");
        if (digits.size() >= 3)
            sql += QStringLiteral(" OR phone LIKE ?2");
        sql += QStringLiteral(") ORDER BY first_name, last_name");
        SQLite::Statement q(this->sql(), sql.toStdString());
        q.bind(1, pattern.toStdString());
        if (digits.size() >= 3)
            q.bind(2, (u'%' + (digits.startsWith(u'0') ? digits.mid(1) : digits) + u'%').toStdString());
        QList<qint64> ids;
        while (q.executeStep()) {
            if (kept.contains(q.getColumn(0).getInt64()))
                ids << q.getColumn(0).getInt64();
        }
        return ids;
    }

    static QList<qint64> idsOf(const Paged<MemberSummary>& page)
    {
        QList<qint64> out;
        for (const MemberSummary& m : page.items)
            out << m.id;
        return out;
    }

private:
    mutable QHash<QString, QSet<qint64>> m_kept;
};

TEST_F(MemberSearchScanTest, EveryTermFindsTheScansMembersInItsOrder)
{
    writeMembers(400);
    const char* const terms[] = {
        "j",            // one letter
        "jo",           //
        "john",         // a first name, and the start of JOHNSON
        "JoHn",         // mixed case
        "  smith  ",    // blanks around; also stored in lower case
        "john smith",   // first and last name joined by one blank, middle name or none
        "john  smith",  // two blanks: the stored full name without a middle name
        "mary ann",     // a blank inside a first name, or first and middle name
        "ann kamau",    // a first name with a blank, then the last name
        "y a",          // across the blank between two names
        "n s",          //
        "wanjiku",      // a middle name
        "josé",         // lower-case é: only what is stored upper-case matches
        "JOSÉ",         //
        "é",            //
        "ø",            //
        "o'neil",       // an apostrophe
        "%",            // a wildcard, as the rule leaves it
        "_",            //
        "n_s",          // a wildcard across the blank
        "de_la",        //
        "100%",         //
        "m%h",          //
        "mbr/202",      // numbers of both prefixes, any case
        "app-mbr",      //
        "000",          // digits: numbers and, from three on, phones
        "0712",         // the leading 0 left out for the stored 254 form
        "071",          //
        "12",           // two digits: no phone
        "254 733",      //
        "@example",     // e-mails
        "CHURCH.KE",    //
        "zzqx",         // nothing
        "' or 1=1 --",  //
    };
    for (const char* term : terms) {
        SCOPED_TRACE(term);
        const QString t = QString::fromUtf8(term);
        for (const char* filter : {"all", "active", "visitors"}) {
            SCOPED_TRACE(filter);
            const QString f = QString::fromLatin1(filter);
            const QList<qint64> expected = scanned(f, t);
            const Paged<MemberSummary> whole = runTask(repo->members(f, t, 1000));
            EXPECT_EQ(idsOf(whole), expected);
            EXPECT_EQ(whole.total, expected.size());
            // A page further on, cut where equal names follow each other.
            const Paged<MemberSummary> later = runTask(repo->members(f, t, 30, 30));
            EXPECT_EQ(idsOf(later), expected.mid(30, 30));
            EXPECT_EQ(later.total, expected.size());
        }
    }
}

}  // namespace
