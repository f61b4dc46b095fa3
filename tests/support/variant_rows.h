#pragma once
// Reads one key of every row a view model hands QML as a list of maps.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

inline QStringList valuesOf(const QVariantList& rows, const char* key)
{
    QStringList out;
    for (const QVariant& row : rows)
        out.append(row.toMap().value(QString::fromLatin1(key)).toString());
    return out;
}
