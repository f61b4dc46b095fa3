#include "data/repositories/local_church_repository.h"

// Export tables of the church file; replaced wholesale by their own code.

QCoro::Task<QList<ExportKind>> LocalChurchRepository::exportKinds()
{
    notAvailableYet(QStringLiteral("Exports"));
    co_return {};
}

QCoro::Task<ExportTable> LocalChurchRepository::exportTable(QString kind, ExportFilter filter)
{
    notAvailableYet(QStringLiteral("Exports"));
    co_return {};
}
