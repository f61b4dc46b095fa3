#pragma once
// A copy of the church file to hand to the web app or the core: the file byte for byte
// (accounts included, as they read it), made while no other job can touch it.
#include "core/utils/clock.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <memory>

class LocalDatabase;

// Where a copy goes and how its bytes get there; the caller's file handling decides both.
struct DatabaseCopyTarget {
    // The path of the copy of that file name.
    std::function<QString(const QString& name)> pathFor;
    // Copies source to target, replacing the target only once complete; throws ApiException.
    std::function<void(const QString& source, const QString& target)> copy;
};

// "tavrilon_<tenant>_<yyyy-MM-dd>-<HHmm>.db" of the local time `at`.
QString databaseCopyName(const QString& tenant, const QDateTime& at);

// Stores "exported_at" (now), then on the file's worker checkpoints and copies the file to
// target.pathFor(its name), replacing an earlier copy of the same name. Answers the copy's
// path. Throws ApiException; a copy that fails leaves no partial file behind.
QCoro::Task<QString> writeDatabaseCopy(std::shared_ptr<LocalDatabase> database, std::shared_ptr<Clock> clock, DatabaseCopyTarget target);
