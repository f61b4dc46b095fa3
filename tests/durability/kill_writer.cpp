// The writer the kill tests start and kill: one piece of work on the church file of
// "grace.test" in a folder, done to its end unless the process is killed first. Run again on
// the same folder, the work ends as an uninterrupted run would have.
//
//   kill_writer members <folder> <rows>           a member import of that many rows
//   kill_writer gifts <folder> <rows>             a gift import, two rows to a receipt
//   kill_writer sync <folder> <address> <token>   a sync with the church server
//   kill_writer stream <folder> <gifts>           gifts saved and posted one after another
//
// Prints "WRITING" before its first write and exits 0 when the work is done.
#include "durability/durability_kit.h"

#include "core/network/http_client.h"
#include "data/import/excel_import.h"
#include "data/local/local_database.h"
#include "data/repositories/local/local_church_repository.h"
#include "data/sync/sync_service.h"
#include "run_task.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

void writing()
{
    std::printf("WRITING\n");
    std::fflush(stdout);
}

int import(const std::shared_ptr<LocalDatabase>& db, ImportKind kind, const QList<SheetRow>& sheet)
{
    auto repository = std::make_shared<LocalChurchRepository>(db, durability::kOffice);
    ExcelImporter importer(repository);
    auto rows = std::make_shared<QList<ImportRow>>(parseRows(kind, sheet));
    runTask(importer.validate(kind, rows), 600000);
    writing();
    runTask(importer.importRows(kind, rows), 600000);
    // Every row is saved now or was saved by an earlier run: none may be refused.
    for (const ImportRow& row : *rows) {
        if (row.status != ImportStatus::created && row.status != ImportStatus::duplicate) {
            std::fprintf(stderr, "row %s: %s\n", qPrintable(row.label), qPrintable(row.message.value_or(QString())));
            return 1;
        }
    }
    return 0;
}

int sync(const std::shared_ptr<LocalDatabase>& db, const QString& address, const QString& token)
{
    SyncService service(db, createDio(address, token));
    writing();
    const SyncOutcome outcome = runTask(service.sync(), 600000);
    for (const QString& problem : outcome.problems)
        std::fprintf(stderr, "problem: %s\n", qPrintable(problem));
    if (!outcome.problems.isEmpty() || !outcome.report.atPar()) {
        std::fprintf(stderr, "the sync ended off par\n");
        return 1;
    }
    return 0;
}

int stream(const std::shared_ptr<LocalDatabase>& db, int count)
{
    auto repository = std::make_shared<LocalChurchRepository>(db, durability::kOffice);
    const Lookups lookups = runTask(repository->lookups());
    writing();
    for (int i = 1; i <= count; ++i) {
        const QString reference = durability::streamReference(i);
        // What an earlier run left: nothing, a draft or the posted gift.
        const auto found = runTask(db->run([reference](SQLite::Database& sql) -> std::pair<qint64, QString> {
            SQLite::Statement q(sql, "SELECT id, status FROM contributions WHERE reference = ?");
            q.bind(1, reference.toStdString());
            if (!q.executeStep())
                return {0, QString()};
            return {q.getColumn(0).getInt64(), QString::fromStdString(q.getColumn(1).getString())};
        }));
        qint64 id = found.first;
        if (id == 0)
            id = runTask(repository->createContribution(durability::streamGift(lookups, i))).summary.id;
        if (found.second != QLatin1String("posted"))
            runTask(repository->postContribution(id));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: kill_writer members|gifts|sync|stream <folder> ...\n");
        return 2;
    }
    const QString work = args.at(1);
    LocalDatabaseRegistry registry(args.at(2), PresetChurches{});
    try {
        const std::shared_ptr<LocalDatabase> db = runTask(registry.open(durability::kTenant));
        if (work == QLatin1String("members"))
            return import(db, ImportKind::members, durability::memberSheet(args.at(3).toInt()));
        if (work == QLatin1String("gifts"))
            return import(db, ImportKind::contributions, durability::giftSheet(args.at(3).toInt()));
        if (work == QLatin1String("sync") && args.size() >= 5)
            return sync(db, args.at(3), args.at(4));
        if (work == QLatin1String("stream"))
            return stream(db, args.at(3).toInt());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kill_writer: %s\n", qPrintable(describeError(e)));
        return 1;
    }
    std::fprintf(stderr, "kill_writer: unknown work %s\n", qPrintable(work));
    return 2;
}
