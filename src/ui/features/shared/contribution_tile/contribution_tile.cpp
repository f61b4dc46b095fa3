/*
 * Turns one contribution into the texts, icon and colour its row displays. toVariant gathers
 * everything into one map, drawing on iconFor and iconColor for the looks and on Fmt for names,
 * dates and money.
 */
#include "ui/features/shared/contribution_tile/contribution_tile.h"

#include "ui/theme/app_colors.h"
#include "core/utils/fmt.h"
#include "ui/routing/routes.h"

namespace ContributionTile {

namespace {

const QRgb kReversedGrey = 0xFF626868;
const QString kDot = QStringLiteral(" · ");

}  // namespace

QString iconFor(const std::optional<QString>& method)
{
    // A missing method becomes an empty name, which matches no rule and falls through to the
    // phone. Upper case makes "Cash" and "cash" equal.
    const QString name = method.value_or(QString()).toUpper();
    if (name.contains(QLatin1String("CASH")))
        return QStringLiteral("payments");
    if (name.contains(QLatin1String("CHEQUE")))
        return QStringLiteral("receipt_long");
    if (name.contains(QLatin1String("BANK")))
        return QStringLiteral("account_balance");
    // Tested after BANK, so "Bank card" gets the bank icon.
    if (name.contains(QLatin1String("CARD")))
        return QStringLiteral("credit_card");
    return QStringLiteral("phone");
}

QColor iconColor(const ContributionSummary& contribution)
{
    // Checked before the fund, so a reversed gift is grey whatever its fund.
    if (contribution.isReversed())
        return QColor::fromRgba(kReversedGrey);
    // The first fund as written, blanks and all, so one fund keeps one colour everywhere.
    const qsizetype comma = contribution.funds.indexOf(QLatin1Char(','));
    // "Tithe,Missions" has its comma at 5 and yields "Tithe"; without a comma the index is -1 and
    // the whole text is used.
    return AppColors::forLabel(comma < 0 ? contribution.funds : contribution.funds.left(comma));
}

QVariantMap toVariant(const ContributionSummary& c)
{
    const QString method = Fmt::title(c.paymentMethod.value_or(QString()));
    const QString funds = Fmt::title(c.funds);
    // The icon and the colour are worked out from the raw method and funds, not from the
    // title-cased copies made for display.
    return QVariantMap{
        {QStringLiteral("id"), c.id},
        {QStringLiteral("location"), Routes::contribution(c.id)},
        {QStringLiteral("icon"), iconFor(c.paymentMethod)},
        {QStringLiteral("iconColor"), iconColor(c)},
        {QStringLiteral("title"), Fmt::title(c.giver)},
        {QStringLiteral("subtitle"), funds + kDot + method},
        {QStringLiteral("ownTitle"), funds},
        {QStringLiteral("ownSubtitle"), Fmt::date(c.date) + kDot + method},
        {QStringLiteral("amount"), Fmt::money(c.amount, c.currency)},
        {QStringLiteral("reversed"), c.isReversed()},
        {QStringLiteral("statusKind"), c.statusKind},
        {QStringLiteral("showPill"), !c.isPosted()},
    };
}

}  // namespace ContributionTile
