#pragma once
// A screen's list as a list model: rows of named values under a fixed role table. Setting new
// rows touches only what changed (a changed row signals dataChanged, rows that came or went are
// inserted or removed), so a delegate keeps its state and the list its place; a key outside the
// role table is a mistake in the view model and stops a debug build.
#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class MapRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit MapRowsModel(QList<QByteArray> roles, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    // The rows as the view model set them.
    QVariantList rows() const;
    const QList<QVariantMap>& rowMaps() const { return m_rows; }
    // Row `row`'s values, none outside the rows.
    Q_INVOKABLE QVariantMap get(int row) const;

    // Rows equal at the start and at the end stay; between them, rows at the same place are
    // changed in place and the rest inserted or removed.
    void setRows(const QList<QVariantMap>& rows);
    void setRows(const QVariantList& rows);
    void clear() { setRows(QList<QVariantMap>()); }

Q_SIGNALS:
    void countChanged();

private:
    QList<QByteArray> m_roles;
    QList<QVariantMap> m_rows;
};
