/*
 * Answers the sermon and document calls with a common error after awaiting answer(), and gives
 * DemoChurch a seedContent that adds nothing. The arguments are not examined, so the outcome is
 * the same for any input.
 */
#include "data/repositories/demo_church_repository.h"

#include "core/network/api_exception.h"
#include "data/repositories/demo_church_data.h"

namespace {
// The unnamed namespace keeps this function private to the file, so other files can define the
// same name without a clash at link time.
ApiException notYet()
{
    return ApiException(QStringLiteral("This part of the demo is not available yet."));
}
}  // namespace

// The body is empty, so a call leaves the church's lists as they are.
void DemoChurch::seedContent() {}

QCoro::Task<QList<Sermon>> DemoChurchRepository::sermons(std::optional<QString> search, std::optional<QString> topic, std::optional<QString> type)
{
    co_await answer();
    throw notYet();
}

QCoro::Task<Sermon> DemoChurchRepository::sermon(qint64 id)
{
    co_await answer();
    throw notYet();
}

QCoro::Task<void> DemoChurchRepository::saveSermon(std::optional<Sermon> existing, NewSermon s)
{
    co_await answer();
    throw notYet();
}

QCoro::Task<void> DemoChurchRepository::deleteSermon(Sermon s)
{
    co_await answer();
    throw notYet();
}

// The call ends in an exception, not in an empty optional, so a caller cannot take it for a sermon
// without a cover.
QCoro::Task<std::optional<QByteArray>> DemoChurchRepository::sermonCover(Sermon s)
{
    co_await answer();
    throw notYet();
}

QCoro::Task<QList<ChurchDocument>> DemoChurchRepository::documents(std::optional<QString> category, std::optional<qint64> memberId,
                                                                   QString scope, std::optional<QString> search)
{
    co_await answer();
    throw notYet();
}

QCoro::Task<QByteArray> DemoChurchRepository::documentContent(ChurchDocument d)
{
    co_await answer();
    throw notYet();
}

QCoro::Task<void> DemoChurchRepository::saveDocument(std::optional<ChurchDocument> existing, NewDocument d)
{
    co_await answer();
    throw notYet();
}

QCoro::Task<void> DemoChurchRepository::deleteDocument(ChurchDocument d)
{
    co_await answer();
    throw notYet();
}
