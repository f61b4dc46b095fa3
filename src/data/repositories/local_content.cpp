/*
 * Document and sermon calls share one shape: notAvailableYet gets the feature's name, then a
 * co_return gives an empty value of the declared type. Filters, ids and records passed in are left
 * unread.
 */
#include "data/repositories/local_church_repository.h"

// Sermons and documents of the church file; replaced wholesale by their own code.

QCoro::Task<QList<ChurchDocument>> LocalChurchRepository::documents(std::optional<QString> category, std::optional<qint64> memberId, QString scope,
                                                                    std::optional<QString> search)
{
    notAvailableYet(QStringLiteral("Documents"));
    co_return {};
}

QCoro::Task<QByteArray> LocalChurchRepository::documentContent(ChurchDocument d)
{
    notAvailableYet(QStringLiteral("Documents"));
    // The braces make an empty QByteArray, that is, content of zero bytes.
    co_return {};
}

QCoro::Task<void> LocalChurchRepository::saveDocument(std::optional<ChurchDocument> existing, NewDocument d)
{
    notAvailableYet(QStringLiteral("Documents"));
    co_return;
}

QCoro::Task<void> LocalChurchRepository::deleteDocument(ChurchDocument d)
{
    notAvailableYet(QStringLiteral("Documents"));
    co_return;
}

QCoro::Task<QList<Sermon>> LocalChurchRepository::sermons(std::optional<QString> search, std::optional<QString> topic, std::optional<QString> type)
{
    notAvailableYet(QStringLiteral("Sermons"));
    co_return {};
}

QCoro::Task<Sermon> LocalChurchRepository::sermon(qint64 id)
{
    notAvailableYet(QStringLiteral("Sermons"));
    // The braces build a Sermon from its defaults, so the id asked for is not carried into it.
    co_return {};
}

QCoro::Task<void> LocalChurchRepository::saveSermon(std::optional<Sermon> existing, NewSermon s)
{
    notAvailableYet(QStringLiteral("Sermons"));
    co_return;
}

QCoro::Task<void> LocalChurchRepository::deleteSermon(Sermon s)
{
    notAvailableYet(QStringLiteral("Sermons"));
    co_return;
}

QCoro::Task<std::optional<QByteArray>> LocalChurchRepository::sermonCover(Sermon s)
{
    notAvailableYet(QStringLiteral("Sermons"));
    // std::nullopt is no value at all, which a caller can tell apart from a cover of zero bytes.
    co_return std::nullopt;
}
