#pragma once
// Writes down what a list model tells its views, one line per signal, so a test can say that
// a change touched only its row ("changed 2"), or added or dropped rows ("inserted 3-4",
// "removed 1-1"), and that nothing was reset.
#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <QStringList>

class RowChanges : public QObject {
public:
    explicit RowChanges(QAbstractItemModel* model)
    {
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
            log.append(from.row() == to.row() ? QStringLiteral("changed %1").arg(from.row())
                                              : QStringLiteral("changed %1-%2").arg(from.row()).arg(to.row()));
        });
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { log.append(QStringLiteral("inserted %1-%2").arg(first).arg(last)); });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int last) { log.append(QStringLiteral("removed %1-%2").arg(first).arg(last)); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { log.append(QStringLiteral("reset")); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { log.append(QStringLiteral("layout")); });
    }

    QStringList take()
    {
        QStringList out = log;
        log.clear();
        return out;
    }

    QStringList log;
};
