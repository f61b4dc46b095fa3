#pragma once
// The sermon and document lists, one sermon, and a sermon's cover, each a family keyed by
// what the screen asks for. Every entry reads through the repository provider, so a
// DataVersion bump makes the watched ones read again.
#include "data/models/models.h"
#include "data/providers/async_provider.h"
#include "data/providers/data_version.h"
#include "data/providers/repository_provider.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Compared by value: the same filters share one entry.
struct SermonsKey {
    std::optional<QString> search;
    std::optional<QString> topic;  // a topic code
    std::optional<QString> type;   // a sermon type code

    friend bool operator==(const SermonsKey&, const SermonsKey&) = default;
};

struct DocumentsKey {
    std::optional<QString> category;  // a category code
    std::optional<qint64> memberId;
    QString scope = DocumentScope::all;
    std::optional<QString> search;

    friend bool operator==(const DocumentsKey&, const DocumentsKey&) = default;
};

// What the cover family follows: the repository and the data version itself.
struct CoverSource {
    std::shared_ptr<ChurchRepository> repository;
    int dataVersion = 0;
};

// The stand-alone sermon the cover is asked with: only the id, and hasCover set so every
// store really fetches the image.
Sermon coverRequestFor(qint64 sermonId);

class SermonDocumentProviders {
public:
    SermonDocumentProviders(RepositoryProvider& repository, DataVersion& dataVersion);
    SermonDocumentProviders(const SermonDocumentProviders&) = delete;
    SermonDocumentProviders& operator=(const SermonDocumentProviders&) = delete;

private:
    Provider<CoverSource> m_coverSource;

public:
    Family<SermonsKey, QList<Sermon>> sermonsProvider;
    Family<qint64, Sermon> sermonProvider;
    // The cover bytes, none when the sermon has none.
    Family<qint64, std::optional<QByteArray>> sermonCoverProvider;
    Family<DocumentsKey, QList<ChurchDocument>> documentsProvider;
};
