#include "ui/routing/routes.h"

QString Routes::member(qint64 id)
{
    return QStringLiteral("/member/%1").arg(id);
}

QString Routes::editMember(qint64 id)
{
    return QStringLiteral("/member/%1/edit").arg(id);
}

QString Routes::contribution(qint64 id)
{
    return QStringLiteral("/contribution/%1").arg(id);
}

QString Routes::editContribution(qint64 id)
{
    return QStringLiteral("/contribution/%1/edit").arg(id);
}

QString Routes::sermon(qint64 id)
{
    return QStringLiteral("/sermons/%1").arg(id);
}

QString Routes::editSermon(qint64 id)
{
    return QStringLiteral("/sermons/%1/edit").arg(id);
}

QString Routes::group(qint64 id, const QString& name)
{
    return QStringLiteral("/group/%1?name=%2").arg(id).arg(formEncode(name));
}

QString Routes::formEncode(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char byte : text.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
            out += QLatin1Char(char(c));
        } else if (c == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0xF]);
        }
    }
    return out;
}
