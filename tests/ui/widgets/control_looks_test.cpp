/*
 * Pins down the small pure functions that decide how controls look: text colour on avatars, the
 * pill for a contribution's kind, blending, entrance delays, track fractions and the text for a
 * missing value. They are called directly with plain values, so no window or event loop is needed.
 * Most tests run a table of inputs and stream the input into the assertion, so a failure names its
 * row.
 */
#include "ui/theme/app_colors.h"
#include "ui/widgets/control_looks.h"

#include <gtest/gtest.h>

#include <QVariant>

namespace {

// fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would ignore, so the
// comparisons below cover alpha too.
QColor rgba(QRgb v) { return QColor::fromRgba(v); }

TEST(ControlLooks, OfThePaletteOnlyGoldCarriesDarkInitials)
{
    const QColor dark = rgba(ControlLooks::avatarDarkText);
    // Walks the whole palette, so a colour added later that is light enough to need dark text
    // fails here.
    for (const QRgb colour : AppColors::palette) {
        const bool gold = colour == AppColors::gold;
        EXPECT_EQ(ControlLooks::avatarTextColor(rgba(colour)), gold ? dark : QColor(Qt::white)) << std::hex << colour;
    }
    // The empty name's plum, and the two ends of the scale.
    EXPECT_EQ(ControlLooks::avatarTextColor(rgba(AppColors::plum)), QColor(Qt::white));
    EXPECT_NEAR(ControlLooks::relativeLuminance(Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(ControlLooks::relativeLuminance(Qt::black), 0.0, 1e-9);
    // Gold lies just above the line, lilac well below it.
    EXPECT_GT(ControlLooks::relativeLuminance(rgba(AppColors::gold)), 0.55);
    // The two checks hold gold and lilac on opposite sides of 0.55; shifting either colour across
    // it would change its initials.
    EXPECT_LT(ControlLooks::relativeLuminance(rgba(AppColors::lilac)), 0.55);
}

TEST(ControlLooks, ContributionPillComparesTheKindExactly)
{
    struct Case {
        const char* kind;
        const char* label;
        QRgb colour;
        const char* icon;
    };
    // Case and spaces count: "Posted" and " posted" are not "posted", and like the empty kind they
    // get the Draft look.
    const Case cases[] = {
        {"posted", "Posted", AppColors::green, "check_circle"},
        {"voided", "Voided", AppColors::red, "block"},
        {"refunded", "Refunded", AppColors::amber, "undo"},
        {"Posted", "Draft", AppColors::blue, "edit_note"},
        {"draft", "Draft", AppColors::blue, "edit_note"},
        {"", "Draft", AppColors::blue, "edit_note"},
        {" posted", "Draft", AppColors::blue, "edit_note"},
    };
    for (const Case& c : cases) {
        const PillLook look = ControlLooks::contributionPill(QString::fromLatin1(c.kind));
        EXPECT_EQ(look.label, QLatin1String(c.label)) << c.kind;
        EXPECT_EQ(look.color, rgba(c.colour)) << c.kind;
        EXPECT_EQ(look.icon, QLatin1String(c.icon)) << c.kind;
    }
}

TEST(ControlLooks, BlendTowardWhiteIsALinearMix)
{
    const QColor plum = rgba(AppColors::plum);  // 0x81 0x02 0x62
    const QColor blended = ControlLooks::blendTowardWhite(plum, 0.35);
    // Each channel moves 35% of its remaining way to 1. Red starts at 129/255, about 0.506, and
    // ends near 0.679. The tolerance allows for QColor storing channels as 16-bit integers.
    EXPECT_NEAR(blended.redF(), 0x81 / 255.0 + (1 - 0x81 / 255.0) * 0.35, 1e-4);
    EXPECT_NEAR(blended.greenF(), 0x02 / 255.0 + (1 - 0x02 / 255.0) * 0.35, 1e-4);
    EXPECT_NEAR(blended.blueF(), 0x62 / 255.0 + (1 - 0x62 / 255.0) * 0.35, 1e-4);
    EXPECT_EQ(ControlLooks::blendTowardWhite(plum, 0), plum);
    // Compared through rgb(), at 8 bits a channel, so rounding in the finer stored values does not
    // matter.
    EXPECT_EQ(ControlLooks::blendTowardWhite(plum, 1).rgb(), QColor(Qt::white).rgb());
}

TEST(ControlLooks, EntranceDelayClampsTheIndex)
{
    // Each step adds 40 ms up to index 8, which gives 320; later items share that delay, so a long
    // list does not keep its end waiting. A negative index counts as 0.
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 0}, {1, 40}, {8, 320}, {9, 320}, {20, 320}};
    for (const auto& [index, delay] : cases)
        EXPECT_EQ(ControlLooks::entranceDelayMs(index), delay) << index;
}

TEST(ControlLooks, TrackFractionStaysWithinTheTrack)
{
    // NaN needs its own row: its comparisons are all false, so an ordinary clamp would let it
    // through.
    const std::pair<double, double> cases[] = {{0.35, 0.35}, {1.7, 1.0}, {-0.2, 0.0}, {0, 0}, {1, 1}, {std::nan(""), 0}};
    for (const auto& [value, fraction] : cases)
        EXPECT_DOUBLE_EQ(ControlLooks::trackFraction(value), fraction) << value;
}

TEST(ControlLooks, InfoValueShowsADashForNothing)
{
    EXPECT_EQ(ControlLooks::infoValue(QVariant()), QStringLiteral("—"));
    EXPECT_EQ(ControlLooks::infoValue(QVariant::fromValue(nullptr)), QStringLiteral("—"));
    EXPECT_EQ(ControlLooks::infoValue(QStringLiteral("")), QStringLiteral("—"));
    EXPECT_EQ(ControlLooks::infoValue(QStringLiteral("   ")), QStringLiteral("—"));
    // Blanks are trimmed only to decide whether there is anything to show; a value with content
    // keeps its outer spaces.
    EXPECT_EQ(ControlLooks::infoValue(QStringLiteral(" Nairobi ")), QStringLiteral(" Nairobi "));
    EXPECT_EQ(ControlLooks::infoValue(42), QStringLiteral("42"));
}

}  // namespace
