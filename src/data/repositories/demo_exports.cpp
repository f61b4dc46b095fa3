/*
 * Answers both export calls with the same error once answer() has been awaited.
 */
#include "data/repositories/demo_church_repository.h"

#include "core/network/api_exception.h"
#include "data/repositories/demo_church_data.h"

namespace {
ApiException notYet()
{
    return ApiException(QStringLiteral("This part of the demo is not available yet."));
}
}  // namespace

QCoro::Task<QList<ExportKind>> DemoChurchRepository::exportKinds()
{
    co_await answer();
    throw notYet();
}

// Neither the kind nor the filter is read, so every kind fails alike.
QCoro::Task<ExportTable> DemoChurchRepository::exportTable(QString kind, ExportFilter filter)
{
    co_await answer();
    throw notYet();
}
