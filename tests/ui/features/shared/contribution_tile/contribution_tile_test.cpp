/*
 * Checks how a contribution becomes a list tile: its icon from the payment method, its colour from
 * the funds and status, and the texts and flags of the row handed to QML. The functions under test
 * are static and keep no state between calls, so each test builds a contribution with gift() and
 * compares the result directly.
 */
#include "ui/features/shared/contribution_tile/contribution_tile.h"

#include "ui/theme/app_colors.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The defaults carry what the row tests look for: two funds, names in capitals and an amount with
// one decimal. Only status and funds vary between tests.
ContributionSummary gift(QString status, QString funds = QStringLiteral("TITHE, BUILDING FUND"))
{
    ContributionSummary c;
    c.id = 41;
    c.number = QStringLiteral("CN-0041");
    c.date = QDateTime(QDate(2024, 3, 5), QTime(10, 30));
    c.giver = QStringLiteral("JANE WANJIKU");
    c.memberId = 7;
    c.funds = std::move(funds);
    c.paymentMethod = QStringLiteral("M-PESA");
    c.amount = 1500.5;
    c.currency = QStringLiteral("KES");
    c.statusKind = std::move(status);
    return c;
}

TEST(ContributionTileIcon, TheFirstMatchingRuleOfTheUpperCasedNameWins)
{
    // The order of the rules matters where a name fits two of them. "credit card" matches despite
    // its small letters, and an empty or absent method falls back to the phone.
    const struct {
        std::optional<QString> method;
        const char* icon;
    } cases[] = {
        {QStringLiteral("Cash"), "payments"},
        {QStringLiteral("CHEQUE"), "receipt_long"},
        {QStringLiteral("BANK TRANSFER"), "account_balance"},
        {QStringLiteral("credit card"), "credit_card"},
        {QStringLiteral("PAYBILL"), "phone"},
        {QStringLiteral("MOBILE NUMBER"), "phone"},
        {QStringLiteral("M-PESA"), "phone"},
        {QStringLiteral("CASH DEPOSIT AT BANK"), "payments"},  // both CASH and BANK: cash first
        {QString(), "phone"},
        {std::nullopt, "phone"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContributionTile::iconFor(c.method), QLatin1String(c.icon)) << c.method.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(ContributionTileIcon, ColourIsTheFirstFundsUntrimmedOrGreyWhenReversed)
{
    EXPECT_EQ(ContributionTile::iconColor(gift(ContributionStatusKind::posted)), AppColors::forLabel(QStringLiteral("TITHE")));
    // The name is cut at the first comma and keeps its blanks, so the colour is looked up for "
    // OFFERING " and not for "OFFERING". Trimming it could change the colour.
    EXPECT_EQ(ContributionTile::iconColor(gift(ContributionStatusKind::draft, QStringLiteral(" OFFERING ,TITHE"))),
              AppColors::forLabel(QStringLiteral(" OFFERING ")));
    EXPECT_EQ(ContributionTile::iconColor(gift(ContributionStatusKind::draft, QStringLiteral("OFFERING"))),
              AppColors::forLabel(QStringLiteral("OFFERING")));
    // The funds are the same as in the first check, so the grey shows that a reversed status
    // outranks the fund. The value is opaque, with alpha in the top byte.
    EXPECT_EQ(ContributionTile::iconColor(gift(ContributionStatusKind::voided)).rgba(), 0xFF626868u);
    EXPECT_EQ(ContributionTile::iconColor(gift(ContributionStatusKind::refunded)).rgba(), 0xFF626868u);
}

TEST(ContributionTileRow, ShowsTheGiverInTheListAndTheFundInAMembersOwnList)
{
    // One row carries both sets of texts. In the general list the giver is the title; in a
    // member's own list the fund moves up and the date takes its place below. A hyphen does not
    // start a new word when recasing, hence "M-pesa".
    const QVariantMap row = ContributionTile::toVariant(gift(ContributionStatusKind::posted));
    EXPECT_EQ(row.value("location").toString(), QStringLiteral("/contribution/41"));
    EXPECT_EQ(row.value("title").toString(), QStringLiteral("Jane Wanjiku"));
    EXPECT_EQ(row.value("subtitle").toString(), QStringLiteral("Tithe, Building Fund · M-pesa"));
    EXPECT_EQ(row.value("ownTitle").toString(), QStringLiteral("Tithe, Building Fund"));
    EXPECT_EQ(row.value("ownSubtitle").toString(), QStringLiteral("5 Mar 2024 · M-pesa"));
    EXPECT_EQ(row.value("amount").toString(), QStringLiteral("KES 1,500.50"));
    EXPECT_EQ(row.value("icon").toString(), QStringLiteral("phone"));
}

TEST(ContributionTileRow, OnlyAPostedGiftGoesWithoutAPillAndOnlyAReversedOneIsStruckThrough)
{
    // The two flags are independent: a draft has a pill but is not reversed, so neither can be
    // derived from the other.
    const struct {
        QString status;
        bool pill;
        bool reversed;
    } cases[] = {
        {ContributionStatusKind::posted, false, false},
        {ContributionStatusKind::draft, true, false},
        {ContributionStatusKind::voided, true, true},
        {ContributionStatusKind::refunded, true, true},
    };
    for (const auto& c : cases) {
        const QVariantMap row = ContributionTile::toVariant(gift(c.status));
        EXPECT_EQ(row.value("showPill").toBool(), c.pill) << c.status.toStdString();
        EXPECT_EQ(row.value("reversed").toBool(), c.reversed) << c.status.toStdString();
        EXPECT_EQ(row.value("statusKind").toString(), c.status);
    }
}

}  // namespace
