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
