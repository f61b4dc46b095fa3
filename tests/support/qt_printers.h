#pragma once
// How GoogleTest prints Qt's text and date values and a view model's states in a failure,
// for every test program.
#include <QDate>
#include <QDateTime>
#include <QMetaEnum>
#include <QString>

#include <ostream>
#include <type_traits>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QDate& d, std::ostream* os)
{
    *os << d.toString(Qt::ISODate).toStdString();
}

inline void PrintTo(const QDateTime& d, std::ostream* os)
{
    *os << d.toString(Qt::ISODate).toStdString();
}

// A Q_ENUM value by its key ("Error", not 1); found for a class's enum by argument lookup.
template <typename E>
    requires(std::is_enum_v<E> && bool(QtPrivate::IsQEnumHelper<E>::Value))
std::ostream& operator<<(std::ostream& os, E value)
{
    const char* key = QMetaEnum::fromType<E>().valueToKey(static_cast<int>(value));
    if (key)
        return os << key;
    return os << static_cast<int>(value);
}
