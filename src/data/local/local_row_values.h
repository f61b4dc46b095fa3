#pragma once
// Values between the church file's rows and the records: NULL is none both ways, and the
// LIKE pattern of the lists' searches.
#include <QString>
#include <QVariant>

#include <optional>

inline std::optional<QString> textOrNone(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

inline std::optional<qint64> integerOrNone(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

inline QVariant orNull(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); }

// The LIKE pattern of a search: the text anywhere in the value, in upper case (the lists
// compare UPPER of their columns). The text's own % and _ stay wildcards.
inline QString likeContaining(const QString& text) { return u'%' + text.toUpper() + u'%'; }

// The same for a LIKE with ESCAPE '\': the text's own %, _ and \ are matched as typed.
inline QString likeContainingLiterally(const QString& text)
{
    QString escaped;
    for (const QChar c : text.toUpper()) {
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped.append(u'\\');
        escaped.append(c);
    }
    return u'%' + escaped + u'%';
}
