/*
 * Answers a list delegate's questions about members role by role, working out titles, subtitles
 * and the trailing mark at each read instead of storing them. New rows pass through show(), which
 * compares them with the rows held and then appends, does nothing or resets the model. Views learn
 * of changes only through those model signals, so the held list is changed only between a begin
 * call and its matching end call.
 */
#include "ui/features/shared/member_rows_model.h"

#include "core/utils/fmt.h"

namespace {

const QString kVisitorColor = QStringLiteral("#FFD78521");
const QString kStatusColor = QStringLiteral("#FF626868");

// Compares each field that data() reads for a role. A role that reads a further field needs it
// here too, or show() would take a changed row for an equal one and leave the old text on screen.
bool sameRow(const MemberSummary& a, const MemberSummary& b)
{
    return a.id == b.id && a.fullName == b.fullName && a.memberNumber == b.memberNumber && a.phone == b.phone
        && a.status == b.status && a.membershipType == b.membershipType && a.isActiveMember == b.isActiveMember;
}

}  // namespace

MemberRowsModel::MemberRowsModel(Style style, QObject* parent) : QAbstractListModel(parent), m_style(style) {}

int MemberRowsModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MemberRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const MemberSummary& m = m_rows.at(index.row());
    switch (role) {
    case MemberIdRole:
        return m.id;
    case FullNameRole:
        return m.fullName;
    case TitleRole:
        return Fmt::title(m.fullName);
    case SubtitleRole:
        return subtitle(m, m_style);
    case TrailingRole:
        // QML compares it with MembersViewModel's Trailing, whose values are these.
        return int(trailing(m).kind);
    case PillTextRole:
        return trailing(m).text;
    case PillColorRole:
        return trailing(m).color;
    case IndexRole:
        return index.row();
    default:
        return {};
    }
}

QHash<int, QByteArray> MemberRowsModel::roleNames() const
{
    return {{MemberIdRole, "memberId"}, {FullNameRole, "fullName"}, {TitleRole, "title"},
            {SubtitleRole, "subtitle"}, {TrailingRole, "trailing"}, {PillTextRole, "pillText"},
            {PillColorRole, "pillColor"}, {IndexRole, "rowIndex"}};
}

std::optional<MemberSummary> MemberRowsModel::at(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_rows.at(row);
}

void MemberRowsModel::show(const QList<MemberSummary>& rows)
{
    const qsizetype held = m_rows.size();
    // Starts true only when rows are held and more are given, so a first page into an empty model
    // goes through the reset below.
    bool extends = held > 0 && rows.size() > held;
    for (qsizetype i = 0; extends && i < held; ++i)
        extends = sameRow(m_rows.at(i), rows.at(i));
    if (extends) {
        // Both ends are inclusive: with 40 rows held and 60 given, rows 40 to 59 are inserted.
        beginInsertRows(QModelIndex(), int(held), int(rows.size() - 1));
        m_rows.append(rows.mid(held));
        endInsertRows();
        Q_EMIT countChanged();
        return;
    }
    if (held == rows.size()) {
        bool same = true;
        for (qsizetype i = 0; same && i < held; ++i)
            same = sameRow(m_rows.at(i), rows.at(i));
        // Equal rows signal nothing, and two empty lists are equal, so clearing an empty model is
        // silent.
        if (same)
            return;
    }
    beginResetModel();
    m_rows = rows;
    endResetModel();
    // A reset can swap the rows and keep their number, and then count has not changed.
    if (held != m_rows.size())
        Q_EMIT countChanged();
}

void MemberRowsModel::clear()
{
    show({});
}

QString MemberRowsModel::subtitle(const MemberSummary& member, Style style)
{
    const QString phone = member.phone ? Fmt::phone(*member.phone) : QString();
    if (style == Style::pickerRow)
        return member.memberNumber + QStringLiteral(" · ") + phone;
    if (phone.isEmpty())
        return member.memberNumber;
    return member.memberNumber + QStringLiteral("  ·  ") + phone;
}

MemberTileTrailing MemberRowsModel::trailing(const MemberSummary& member)
{
    // Tested before the active flag, so an active visitor still gets the visitor pill and not the
    // chevron.
    if (member.membershipType == QStringLiteral("VISITOR"))
        return {MemberTileTrailing::Kind::visitorPill, QStringLiteral("Visitor"), kVisitorColor};
    if (member.isActiveMember)
        return {MemberTileTrailing::Kind::chevron, QString(), QString()};
    return {MemberTileTrailing::Kind::statusPill, Fmt::title(member.status.value_or(QString())), kStatusColor};
}
