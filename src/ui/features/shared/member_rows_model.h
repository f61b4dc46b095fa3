#pragma once
// The rows of a member list (the register and the picker) as a list model: a page that
// follows another is appended, so the rows already shown are neither rebuilt nor moved.
#include "data/models/members.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The end of a register row: the first that applies.
struct MemberTileTrailing {
    enum class Kind { visitorPill, chevron, statusPill };
    Kind kind = Kind::chevron;
    QString text;    // the pill's label, "" for the chevron
    QString color;   // the pill's colour as "#AARRGGBB", "" for the chevron
};

class MemberRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // The register joins the phone with "  ·  " and leaves it out when there is none; the
    // picker always writes " · " and the (maybe empty) phone.
    enum class Style { registerRow, pickerRow };
    enum Role {
        MemberIdRole = Qt::UserRole + 1,
        FullNameRole,
        TitleRole,
        SubtitleRole,
        TrailingRole,  // the Kind as a number (MembersViewModel::Trailing in QML)
        PillTextRole,
        PillColorRole,
        IndexRole,
    };

    explicit MemberRowsModel(Style style, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<MemberSummary>& rows() const { return m_rows; }
    // The member of row `row`, none outside the rows.
    std::optional<MemberSummary> at(int row) const;

    // Keeps the rows that stay as they are and appends the rest when `rows` begins with the
    // rows held (the next page); anything else replaces the rows.
    void show(const QList<MemberSummary>& rows);
    void clear();

    static QString subtitle(const MemberSummary& member, Style style);
    static MemberTileTrailing trailing(const MemberSummary& member);

Q_SIGNALS:
    void countChanged();

private:
    Style m_style;
    QList<MemberSummary> m_rows;
};
