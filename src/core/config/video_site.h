#pragma once
#include <QString>

// The video site whose links sermons carry. Kept together so a change of the site's
// addresses touches one place; the path forms of the links are fixed in the code.
namespace VideoSite {
inline const QString mainHost = QStringLiteral("youtube.com");
inline const QString shortLinkHost = QStringLiteral("youtu.be");
inline const QString thumbnailHost = QStringLiteral("img.youtube.com");
}  // namespace VideoSite
