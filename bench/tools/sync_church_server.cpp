// The test church server with a large church, in a process of its own so that a sync
// benchmark measures only the client. Prints "READY <base address> <token>" once it listens,
// then serves until "POST /bench/quit". "GET /bench/requests" lists the requests received
// since the last "POST /bench/clear" as "<method> <path>" texts.
//
//   sync_church_server [--members=8000] [--contributions=30000] [--memberships=6000]
//                      [--documents=200] [--document-kb=1024] [--sermons=180] [--seed=7]
#include "test_church_routes.h"
#include "test_church_routes_sync.h"
#include "test_church_server.h"

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// The single account of this server: the profile, the sign-in and the printed token all have to
// carry the same name.
const QString kOffice = QStringLiteral("office@bench.test");

// What fill builds when no option says otherwise. The memberships are a ceiling, since fill makes
// at most one per member. The documents weigh most: 200 files of 1024 KB are 200 MB of generated
// bytes.
struct Sizes {
    int members = 8000;
    int contributions = 30000;
    int memberships = 6000;
    int documents = 200;
    int documentKb = 1024;
    int sermons = 180;
    quint32 seed = 7;
};

// Tries each argument against each name. Unknown arguments are passed over, a repeated option
// keeps its last value, and a value that is no number becomes 0, because toInt gives 0 on failure.
Sizes sizesFrom(const QStringList& arguments)
{
    Sizes out;
    for (const QString& a : arguments) {
        const auto value = [&](const char* name, auto& into) {
            // The equals sign is part of the prefix, so a name matches whole and can never take
            // the value of a longer one.
            const QString prefix = QStringLiteral("--") + QLatin1String(name) + u'=';
            if (a.startsWith(prefix))
                into = a.mid(prefix.size()).toInt();
        };
        value("members", out.members);
        value("contributions", out.contributions);
        value("memberships", out.memberships);
        value("documents", out.documents);
        value("document-kb", out.documentKb);
        value("sermons", out.sermons);
        value("seed", out.seed);
    }
    return out;
}

Json q(const QString& text) { return Json(text.toStdString()); }

// A version-4 UUID text from the seeded generator, so every run serves the same church.
QString syncIdFrom(QRandomGenerator& random)
{
    QByteArray bytes(16, '\0');
    for (char& b : bytes)
        b = char(random.bounded(256));
    // The high four bits become the version, 4, and the low four stay random: 0xAB turns into
    // 0x4B.
    bytes[6] = char((bytes[6] & 0x0F) | 0x40);
    // The top two bits become binary 10, the UUID variant, so this byte lies between 0x80 and
    // 0xBF.
    bytes[8] = char((bytes[8] & 0x3F) | 0x80);
    const QByteArray hex = bytes.toHex();
    return QString::fromLatin1(hex.mid(0, 8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-' + hex.mid(20));
}

// Draws whole four-byte words, so the last size % 4 bytes stay zero: of 10 bytes, 8 are random.
// The callers here pass multiples of 1024, which leave no such tail.
QByteArray bytesFrom(QRandomGenerator& random, qsizetype size)
{
    QByteArray out(size, '\0');
    for (qsizetype i = 0; i + 4 <= size; i += 4) {
        const quint32 word = random.generate();
        std::memcpy(out.data() + i, &word, 4);
    }
    return out;
}

// Day 0, 2019-01-06, is a Sunday, so multiples of 7 are Sundays too: day(7) is 2019-01-13. The
// services and sermons count on this.
QString day(int daysAfter) { return QDate(2019, 1, 6).addDays(daysAfter).toString(Qt::ISODate); }

// Fills the church in order of reference: members before groups, campaigns before pledges, pledges
// before contributions, as each later record needs the ids of earlier ones. All ids and file bytes
// come from one generator, so adding, dropping or moving a draw changes every id after it, even
// with the same seed.
void fill(TestSyncChurch& church, const Sizes& n)
{
    QRandomGenerator random(n.seed);
    const QString changed = QStringLiteral("2024-06-01T09:00:00.000Z");
    // Draws the id, stores the record under it and hands it back for later records to refer to.
    // All records share one time of change.
    const auto add = [&](const char* kind, Json fields) -> QString {
        const QString id = syncIdFrom(random);
        church.add(QLatin1String(kind), std::move(fields), id, changed);
        return id;
    };

    // The records below use these codes as literals (funds, payment methods, currency, genders,
    // service type), so a code changed here must change there as well.
    church.lookups = Json::parse(R"({
        "fund": [{"code": "001", "name": "TITHE", "sortOrder": 1}, {"code": "002", "name": "OFFERING", "sortOrder": 2},
                 {"code": "003", "name": "BUILDING", "sortOrder": 3}],
        "payment_method": [{"code": "CASH", "name": "CASH"}, {"code": "MPESA", "name": "M-PESA"}],
        "currency": [{"code": "KES", "name": "KENYA SHILLING", "extra": {"isBase": true}}],
        "gender": [{"code": "M", "name": "MALE"}, {"code": "F", "name": "FEMALE"}],
        "service_type": [{"code": "SUNDAY_1", "name": "FIRST SERVICE"}]
    })");

    QStringList members;
    for (int i = 1; i <= n.members; ++i) {
        members << add("members", Json{{"memberNumber", q(QStringLiteral("MBR/2019/%1").arg(i, 6, 10, QLatin1Char('0')))},
                                       {"firstName", q(QStringLiteral("MEMBER%1").arg(i))},
                                       {"lastName", q(QStringLiteral("FAMILY%1").arg(i % 900))},
                                       {"gender", i % 2 == 0 ? "F" : "M"},
                                       {"phone", q(QStringLiteral("2547%1").arg(10000000 + i))},
                                       {"joinDate", q(day(i % 1800))}});
    }
    // Wraps round the list, so any index from 0 up finds a member: with 8000 members, 8003 gives
    // the one at 3. Without members it gives null, which also avoids a division by zero.
    const auto member = [&](int i) { return members.isEmpty() ? Json(nullptr) : q(members.at(i % members.size())); };

    QStringList campaigns;
    for (int i = 1; i <= 5; ++i)
        campaigns << add("campaigns", Json{{"name", q(QStringLiteral("CAMPAIGN %1").arg(i))}, {"goal", 100000 * i}, {"fund", "003"}});
    QStringList groups;
    for (int i = 1; i <= 40; ++i) {
        groups << add("groups", Json{{"code", q(QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0')))},
                                     {"name", q(QStringLiteral("GROUP %1").arg(i))},
                                     {"leaderSyncId", member(i * 7)}});
    }
    // One membership per member, so no pair repeats.
    for (int i = 0; i < qMin(n.memberships, int(members.size())); ++i)
        add("groupMembers", Json{{"groupSyncId", q(groups.at(i % groups.size()))}, {"memberSyncId", member(i)}, {"joinedOn", q(day(i % 1500))}});
    QStringList pledges;
    // Three pledges for every eight members, rounded down: 8000 give 3000, and fewer than three
    // give none, which is why the contributions check for an empty list.
    for (int i = 1; i <= n.members * 3 / 8; ++i) {
        pledges << add("pledges", Json{{"number", q(QStringLiteral("PLG/2024/%1").arg(i, 6, 10, QLatin1Char('0')))},
                                       {"campaignSyncId", q(campaigns.at(i % campaigns.size()))},
                                       {"memberSyncId", member(i * 3)},
                                       {"amount", 1000 + (i % 50) * 100},
                                       {"pledgeDate", q(day(1500 + i % 300))}});
    }
    const char* funds[] = {"001", "002", "003"};
    for (int i = 1; i <= n.contributions; ++i) {
        Json lines = Json::array();
        double total = 0;
        // One to three lines, as i % 3 is at most 2, the last index of funds. Contribution 5 gets
        // three, of 85, 98 and 111, and a total of 294.
        for (int l = 0; l <= i % 3; ++l) {
            const double amount = 50 + (i * 7 + l * 13) % 2000;
            Json line{{"fund", funds[l]}, {"amount", amount}};
            // Only a third line pays towards a pledge. It falls on fund 003, the fund of all the
            // campaigns.
            if (l == 2 && !pledges.isEmpty())
                line["pledgeSyncId"] = q(pledges.at(i % pledges.size()));
            lines.push_back(std::move(line));
            total += amount;
        }
        add("contributions", Json{{"number", q(QStringLiteral("PMT/2024/%1").arg(i, 6, 10, QLatin1Char('0')))},
                                  {"date", q(day(i % 1900))},
                                  {"memberSyncId", member(i)},
                                  {"paymentMethod", i % 4 == 0 ? "CASH" : "MPESA"},
                                  {"currency", "KES"},
                                  {"reference", i % 4 == 0 ? Json(nullptr) : q(QStringLiteral("QB%1").arg(i, 8, 10, QLatin1Char('0')))},
                                  {"status", "posted"},
                                  {"total", total},
                                  {"lines", std::move(lines)}});
    }
    // One service a week for 520 weeks, whatever sizes are asked for.
    for (int i = 0; i < 520; ++i)
        add("services", Json{{"date", q(day(i * 7))}, {"serviceType", "SUNDAY_1"}, {"men", 40 + i % 30}, {"women", 55 + i % 25}});
    for (int i = 0; i < n.members / 4; ++i)
        add("followUps", Json{{"memberSyncId", member(i)}, {"dueDate", q(day(1800 + i % 90))}, {"status", "open"}});

    // Widened before the multiplication, so a large --document-kb does not overflow an int.
    const qsizetype fileSize = qsizetype(n.documentKb) * 1024;
    for (int i = 1; i <= n.documents; ++i) {
        const QString id = add("documents", Json{{"title", q(QStringLiteral("DOCUMENT %1").arg(i))},
                                                 {"fileName", q(QStringLiteral("document-%1.pdf").arg(i))},
                                                 {"contentType", "application/pdf"},
                                                 {"size", fileSize},
                                                 {"memberSyncId", i % 2 == 0 ? member(i) : Json(nullptr)}});
        // The bytes are filed under the record's id in lower case, and their length is the size
        // the record states.
        church.files.insert(id.toLower(), bytesFrom(random, fileSize));
    }
    for (int i = 1; i <= n.sermons; ++i) {
        const QString id = add("sermons", Json{{"title", q(QStringLiteral("SERMON %1").arg(i))}, {"date", q(day(i * 7))},
                                               {"speaker", "PASTOR"}, {"isPublished", true}});
        church.covers.insert(id.toLower(), bytesFrom(random, 48 * 1024));
    }
}

}  // namespace

// Fills the church before printing READY, so a client that waits for that line finds all the
// records in place.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Sizes sizes = sizesFrom(app.arguments());

    TestChurchServer server;
    Json profile = testAdministratorProfile();
    profile["userName"] = kOffice.toStdString();
    profile["access"] = testSyncAccess();
    server.church().addAccount(kOffice, QStringLiteral("Office#2024"), profile);
    addRepositoryRoutes(server);
    addSyncRoutes(server);
    fill(server.state<TestSyncChurch>(), sizes);
    // Its own requests are the only ones a sync does not send.
    server.route("GET", QStringLiteral("/bench/requests"), [&server](const TestRequest&) {
        Json list = Json::array();
        for (const TestRequest& r : server.requests()) {
            if (!r.path.startsWith(QLatin1String("/bench/")))
                list.push_back((QString::fromLatin1(r.method) + u' ' + r.path).toStdString());
        }
        return TestResponse::ok(list);
    });
    server.route("POST", QStringLiteral("/bench/clear"), [&server](const TestRequest&) {
        // Clears from the event loop, after this handler has returned, so the list is not emptied
        // while a request is still being handled.
        QTimer::singleShot(0, &server, [&server] { server.clearRequests(); });
        return TestResponse::ok();
    });
    server.route("POST", QStringLiteral("/bench/quit"), [](const TestRequest&) {
        // The delay leaves the event loop running for 100 ms, so the answer can go out before the
        // process ends.
        QTimer::singleShot(100, qApp, &QCoreApplication::quit);
        return TestResponse::ok();
    });
    server.setKeepAlive(true);

    // Handed over in the READY line, so the client can start without a sign-in request.
    const QString token = server.issueToken(kOffice, QDateTime::currentDateTime().addDays(1));
    std::printf("READY %s %s\n", qPrintable(server.baseUrl()), qPrintable(token));
    // Output to a pipe is buffered in blocks: without the flush, a parent process could wait for
    // READY while the server already sits in its event loop.
    std::fflush(stdout);
    return app.exec();
}
