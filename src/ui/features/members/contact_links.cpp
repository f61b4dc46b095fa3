/*
 * Turns a stored phone or email into the URL that a contact button opens. A phone is first reduced
 * to its ASCII digits, and each builder returns an empty QUrl when nothing usable is left, which a
 * caller can test with isEmpty().
 */
#include "ui/features/members/contact_links.h"

namespace ContactLinks {

QString phoneDigits(const std::optional<QString>& phone)
{
    QString digits;
    if (!phone)
        return digits;
    for (const QChar c : *phone) {
        // A plain range check: QChar::isDigit() would also let digits of other scripts through.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

namespace {

QUrl contactLink(const QString& scheme, const std::optional<QString>& phone)
{
    const QString digits = phoneDigits(phone);
    if (digits.isEmpty())
        return {};
    QUrl url;
    url.setScheme(scheme);
    url.setPath(QStringLiteral("+") + digits);
    return url;
}

}  // namespace

QUrl call(const std::optional<QString>& phone)
{
    return contactLink(QStringLiteral("tel"), phone);
}

QUrl message(const std::optional<QString>& phone)
{
    return contactLink(QStringLiteral("sms"), phone);
}

QUrl chat(const std::optional<QString>& phone, const QString& chatAddress)
{
    const QString digits = phoneDigits(phone);
    if (digits.isEmpty())
        return {};
    QUrl url(chatAddress);
    QString path = url.path();
    // Base paths "/c" and "/c/" both give "/c/123" for the digits 123.
    if (!path.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    url.setPath(path + digits);
    return url;
}

QUrl email(const std::optional<QString>& address)
{
    const QString trimmed = address ? address->trimmed() : QString();
    if (trimmed.isEmpty())
        return {};
    return QUrl::fromEncoded(QByteArrayLiteral("mailto:") + QUrl::toPercentEncoding(trimmed, QByteArrayLiteral("@+")), QUrl::StrictMode);
}

}  // namespace ContactLinks
