/*
 * Connects the sermon and document families to their repository operations. Three of them follow
 * the repository provider directly, while covers follow a small derived provider that joins the
 * repository with the data version.
 */
#include "data/providers/sermon_document_providers.h"

namespace {

using SharedRepository = std::shared_ptr<ChurchRepository>;

QCoro::Task<QList<Sermon>> sermonsOf(SharedRepository repository, SermonsKey key)
{
    co_return co_await repository->sermons(key.search, key.topic, key.type);
}

QCoro::Task<Sermon> sermonOf(SharedRepository repository, qint64 id) { co_return co_await repository->sermon(id); }

// Takes the whole CoverSource because that is what its family follows; the version only triggers a
// new read and is not used here.
QCoro::Task<std::optional<QByteArray>> sermonCoverOf(CoverSource source, qint64 id)
{
    co_return co_await source.repository->sermonCover(coverRequestFor(id));
}

QCoro::Task<QList<ChurchDocument>> documentsOf(SharedRepository repository, DocumentsKey key)
{
    co_return co_await repository->documents(key.category, key.memberId, key.scope, key.search);
}

}  // namespace

Sermon coverRequestFor(qint64 sermonId)
{
    Sermon s;
    s.id = sermonId;
    s.title = QString();
    s.type = QString();
    s.isDevotional = false;
    // A fixed date, so the request depends on nothing but the id.
    s.date = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    s.hasCover = true;
    s.isPublished = true;
    return s;
}

// m_coverSource is declared before the families, so it exists when sermonCoverProvider receives
// it.
SermonDocumentProviders::SermonDocumentProviders(RepositoryProvider& repository, DataVersion& dataVersion)
    : m_coverSource([&repository, &dataVersion] { return CoverSource{repository.read(), dataVersion.state()}; }),
      sermonsProvider(repository, &sermonsOf),
      sermonProvider(repository, &sermonOf),
      sermonCoverProvider(m_coverSource, &sermonCoverOf),
      documentsProvider(repository, &documentsOf)
{
    // Either source recomputes the value, and as CoverSource has no == and the default is
    // ProviderChanges::always, each recomputation signals once the value has been read.
    m_coverSource.dependsOn(repository);
    m_coverSource.dependsOn(&dataVersion, &DataVersion::stateChanged);
}
