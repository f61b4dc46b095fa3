#pragma once
// Copying a church file byte for byte while nothing can change it.
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class LocalDatabase;

// Runs `copy(path of the file)` as one job on the file's worker, after a checkpoint: neither
// another job nor a sync commit can change the file while it is copied. What `copy` throws
// reaches the caller.
QCoro::Task<void> copyChurchFile(std::shared_ptr<LocalDatabase> database, std::function<void(QString source)> copy);
