/*
 * Shows a list of variant maps to views as a flat list model, with one role for each key named at
 * construction. The order of those names links roleNames to data. setRows compares the new rows
 * with the held ones and announces just the stretch that differs, so equal rows at both ends get
 * no signal.
 */
#include "ui/features/shared/map_rows_model.h"

MapRowsModel::MapRowsModel(QList<QByteArray> roles, QObject* parent)
    : QAbstractListModel(parent), m_roles(std::move(roles))
{
}

int MapRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MapRowsModel::data(const QModelIndex& index, int role) const
{
    // The first role is Qt::UserRole + 1, giving column 0. Built-in roles such as Qt::DisplayRole
    // come out negative and get an empty value.
    const int column = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= m_rows.size() || column < 0 || column >= m_roles.size())
        return {};
    return m_rows.at(index.row()).value(QString::fromLatin1(m_roles.at(column)));
}

QHash<int, QByteArray> MapRowsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles.at(i));
    return names;
}

QVariantList MapRowsModel::rows() const
{
    QVariantList out;
    out.reserve(m_rows.size());
    for (const QVariantMap& row : m_rows)
        out.append(row);
    return out;
}

QVariantMap MapRowsModel::get(int row) const
{
    // An index out of range, such as -1 for no selection, gives an empty map.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QVariantMap();
}

void MapRowsModel::setRows(const QVariantList& rows)
{
    QList<QVariantMap> maps;
    maps.reserve(rows.size());
    for (const QVariant& row : rows)
        maps.append(row.toMap());
    setRows(maps);
}

void MapRowsModel::setRows(const QList<QVariantMap>& rows)
{
#ifndef QT_NO_DEBUG
    // A key outside the roles could never be read through data(), so debug builds stop on it. A
    // missing key is allowed.
    for (const QVariantMap& row : rows)
        for (auto it = row.keyBegin(); it != row.keyEnd(); ++it)
            Q_ASSERT_X(m_roles.contains(it->toLatin1()), "MapRowsModel::setRows", qPrintable(*it));
#endif
    // Going from A B C D to A X D gives head 1 and tail 1: B is overwritten by X, then C is
    // removed.
    const qsizetype held = m_rows.size();
    const qsizetype wanted = rows.size();
    qsizetype head = 0;
    while (head < held && head < wanted && m_rows.at(head) == rows.at(head))
        ++head;
    qsizetype tail = 0;
    // Bounded by what the head left over, so no row counts twice: from A A to A the head is 1 and
    // the tail 0.
    while (tail < held - head && tail < wanted - head && m_rows.at(held - 1 - tail) == rows.at(wanted - 1 - tail))
        ++tail;

    // Between the equal ends: the old rows [head, held - tail) become the new [head, wanted - tail).
    const qsizetype oldMiddle = held - head - tail;
    const qsizetype newMiddle = wanted - head - tail;
    const qsizetype shared = std::min(oldMiddle, newMiddle);
    for (qsizetype i = head; i < head + shared; ++i) {
        m_rows[i] = rows.at(i);
        const QModelIndex at = index(int(i));
        Q_EMIT dataChanged(at, at);
    }
    if (newMiddle > oldMiddle) {
        const qsizetype first = head + shared;
        // The last row is inclusive: with first 2 and a middle growing from 1 to 3, rows 2 to 3
        // are announced. The list may change only between the begin and end calls.
        beginInsertRows(QModelIndex(), int(first), int(first + newMiddle - oldMiddle - 1));
        for (qsizetype i = first; i < first + newMiddle - oldMiddle; ++i)
            m_rows.insert(i, rows.at(i));
        endInsertRows();
    } else if (oldMiddle > newMiddle) {
        const qsizetype first = head + shared;
        beginRemoveRows(QModelIndex(), int(first), int(first + oldMiddle - newMiddle - 1));
        m_rows.remove(first, oldMiddle - newMiddle);
        endRemoveRows();
    }
    if (held != wanted)
        Q_EMIT countChanged();
}
