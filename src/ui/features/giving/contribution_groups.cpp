/*
 * Turns loaded contributions into day groups and feeds them to a list model. Grouping is one pass
 * over the rows that depends only on the rows and the given time. The model then formats totals
 * and tile rows once, into its own copies, and compares those with what it already holds. Views
 * hear only about differing positions and a longer or shorter tail, so groups are matched by
 * position and not by label.
 */
#include "ui/features/giving/contribution_groups.h"

#include "core/utils/fmt.h"
#include "ui/features/shared/contribution_tile/contribution_tile.h"

#include <QHash>

QString ContributionDayGroup::total() const
{
    return Fmt::money(postedSum, currency);
}

QList<ContributionDayGroup> groupContributionsByDay(const QList<ContributionSummary>& rows, const QDateTime& now)
{
    QList<ContributionDayGroup> groups;
    QHash<QString, qsizetype> byLabel;
    for (const ContributionSummary& row : rows) {
        const QString label = Fmt::relativeDay(row.date, now);
        auto found = byLabel.constFind(label);
        if (found == byLabel.constEnd()) {
            // The size is read before the append, so it is the index the new group will get.
            // Indexes stay valid when the list grows, where pointers might not.
            found = byLabel.insert(label, groups.size());
            groups.append(ContributionDayGroup{.label = label, .rows = {}, .postedSum = 0.0, .currency = row.currency});
        }
        ContributionDayGroup& group = groups[*found];
        group.rows.append(row);
        if (row.isPosted())
            group.postedSum += row.amount;
    }
    return groups;
}

int ContributionGroupsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_groups.size());
}

QVariant ContributionGroupsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_groups.size())
        return {};
    const Shown& group = m_groups.at(index.row());
    switch (role) {
    case LabelRole:
        return group.label;
    case TotalRole:
        return group.total;
    case RowsRole:
        return group.rows;
    case EntranceRole:
        // Repeats every twelve rows: row 11 gives 11, row 12 gives 0 again.
        return index.row() % 12;
    default:
        return {};
    }
}

QHash<int, QByteArray> ContributionGroupsModel::roleNames() const
{
    return {{LabelRole, "label"}, {TotalRole, "total"}, {RowsRole, "rows"}, {EntranceRole, "entrance"}};
}

void ContributionGroupsModel::setGroups(const QList<ContributionDayGroup>& groups)
{
    QList<Shown> next;
    next.reserve(groups.size());
    for (const ContributionDayGroup& group : groups) {
        QVariantList rows;
        rows.reserve(group.rows.size());
        for (const ContributionSummary& row : group.rows)
            rows.append(ContributionTile::toVariant(row));
        next.append(Shown{.label = group.label, .total = group.total(), .rows = std::move(rows)});
    }

    const int kept = int(std::min(m_groups.size(), next.size()));
    for (int i = 0; i < kept; ++i) {
        // Compares the formatted values, so a group whose label, total and tile rows are unchanged
        // sends no signal.
        if (m_groups.at(i) == next.at(i))
            continue;
        m_groups[i] = next.at(i);
        const QModelIndex at = index(i);
        Q_EMIT dataChanged(at, at);
    }
    if (next.size() > m_groups.size()) {
        // Both bounds are inclusive: going from 3 groups to 5 announces rows 3 to 4. The
        // announcement must come before m_groups changes.
        beginInsertRows(QModelIndex(), int(m_groups.size()), int(next.size()) - 1);
        for (qsizetype i = m_groups.size(); i < next.size(); ++i)
            m_groups.append(next.at(i));
        endInsertRows();
    } else if (next.size() < m_groups.size()) {
        beginRemoveRows(QModelIndex(), int(next.size()), int(m_groups.size()) - 1);
        m_groups.resize(next.size());
        endRemoveRows();
    }
}
