/*
 * Builds a phone link by keeping only the characters 0 to 9 and putting one plus sign in front:
 * "+254 712-345" becomes the path "+254712345".
 */
#include "ui/features/shared/screen_context.h"

#include "ui/features/shared/crud/desktop.h"

#include <QUrl>

std::optional<QUrl> phoneLink(const QString& scheme, const std::optional<QString>& phone)
{
    if (!phone)
        return std::nullopt;
    QString digits;
    for (const QChar c : *phone) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    if (digits.isEmpty())
        return std::nullopt;
    QUrl url;
    url.setScheme(scheme);
    url.setPath(QLatin1Char('+') + digits);
    return url;
}
