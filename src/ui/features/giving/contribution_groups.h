#pragma once
// The giving list's day groups: a pure function of the rows loaded so far, and the list
// model that applies each new grouping as a difference (a further page changes the last
// group and adds new ones; nothing is reset, so the list keeps its place).
#include "data/models/members.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

struct ContributionDayGroup {
    QString label;                     // Fmt::relativeDay of the rows' date
    QList<ContributionSummary> rows;   // in arrival order
    double postedSum = 0.0;            // posted rows only, whatever their currency
    QString currency;                  // the first row's

    QString total() const;
};

// Rows join the group of their day label; groups come in the order their label first
// appears, so newest first for the repository's order.
QList<ContributionDayGroup> groupContributionsByDay(const QList<ContributionSummary>& rows, const QDateTime& now);

class ContributionGroupsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { LabelRole = Qt::UserRole + 1, TotalRole, RowsRole, EntranceRole };

    explicit ContributionGroupsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Changed groups signal dataChanged, groups past the old end are inserted and groups
    // past the new end removed.
    void setGroups(const QList<ContributionDayGroup>& groups);

    QString labelAt(int row) const { return m_groups.at(row).label; }
    QString totalAt(int row) const { return m_groups.at(row).total; }
    const QVariantList& rowsAt(int row) const { return m_groups.at(row).rows; }

private:
    struct Shown {
        QString label;
        QString total;
        QVariantList rows;  // ContributionTile rows

        bool operator==(const Shown&) const = default;
    };
    QList<Shown> m_groups;
};
