#pragma once
// The row of one contribution, shared by the giving list and a member's giving: what the
// QML tile shows, worked out here so it is the same wherever the row appears.
#include "data/models/members.h"

#include <QColor>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ContributionTile {

// The icon of a payment method by its name: cash, cheque, bank, card, else a phone
// (mobile money and anything unknown). The first rule that matches wins.
QString iconFor(const std::optional<QString>& method);

// Grey for a voided or refunded gift, else the colour of its first fund's name.
QColor iconColor(const ContributionSummary& contribution);

// What ContributionTile.qml binds to: "id", "location", "icon", "iconColor", "title" and
// "subtitle" (with the giver), "ownTitle" and "ownSubtitle" (a member's own list, without
// the giver), "amount", "reversed", "statusKind", "showPill".
QVariantMap toVariant(const ContributionSummary& contribution);

}  // namespace ContributionTile
