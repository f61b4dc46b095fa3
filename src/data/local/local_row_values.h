#pragma once
// Optional values between the church file's rows and the records: NULL is none both ways.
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
