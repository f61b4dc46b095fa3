/*
 * Checks the shape data of the logo mark and of the ornaments as plain numbers, path strings and
 * colours, without painting anything. The logo is held against coordinates written for a 44-pixel
 * tile and multiplied by the scale under test, so one table serves two sizes. Its path strings and
 * the ornaments are each checked at one fixed size.
 */
#include "ui/theme/app_colors.h"
#include "ui/theme/brand_geometry.h"

#include <gtest/gtest.h>

namespace {

struct Line {
    double x1, y1, x2, y2;
};

// The expected points are in units of the 44-pixel tile, and scale turns them into pixels. The
// counts are asserted before indexing, so a missing line or point ends this helper instead of
// reading out of range; the calling test still runs on.
void expectLines(const LogoStroke& stroke, const std::vector<std::vector<QPointF>>& expected, double scale)
{
    ASSERT_EQ(stroke.lines.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(stroke.lines[qsizetype(i)].size(), qsizetype(expected[i].size()));
        for (size_t j = 0; j < expected[i].size(); ++j) {
            SCOPED_TRACE(testing::Message() << "line " << i << " point " << j);
            EXPECT_DOUBLE_EQ(stroke.lines[qsizetype(i)][qsizetype(j)].x(), expected[i][j].x() * scale);
            EXPECT_DOUBLE_EQ(stroke.lines[qsizetype(i)][qsizetype(j)].y(), expected[i][j].y() * scale);
        }
    }
}

}  // namespace

// Every length of the mark is proportional to the tile: at 88 each is twice its value at 44.
TEST(LogoGeometry, ScalesEveryCoordinateAndWidthWithTheSize)
{
    for (const double size : {44.0, 88.0}) {
        SCOPED_TRACE(size);
        // k is 1 at 44 and 2 at 88, so the radius has to come out as 11 and then 22.
        const double k = size / 44.0;
        const LogoGeometry g = logoGeometry(size);
        EXPECT_DOUBLE_EQ(g.size, size);
        EXPECT_DOUBLE_EQ(g.unit, k);
        EXPECT_DOUBLE_EQ(g.radius, 11 * k);
        EXPECT_DOUBLE_EQ(g.shadowOffsetY, 3.52 * k);
        EXPECT_DOUBLE_EQ(g.shadowBlur, 15.4 * k);
        EXPECT_DOUBLE_EQ(g.borderWidth, 0.88 * k);

        EXPECT_DOUBLE_EQ(g.chevron.width, 4.4 * k);
        expectLines(g.chevron, {{{10.5, 36}, {22, 8}, {33.5, 36}}}, k);
        EXPECT_EQ(g.chevron.color, QColor(Qt::white));

        EXPECT_DOUBLE_EQ(g.bars.width, 2.8 * k);
        expectLines(g.bars, {{{18.6, 27.6}, {25.4, 27.6}}, {{18.6, 32.4}, {25.4, 32.4}}}, k);
        EXPECT_EQ(g.bars.color, QColor::fromRgba(AppColors::gold));

        EXPECT_DOUBLE_EQ(g.signs.width, 2.4 * k);
        expectLines(g.signs, {{{10.5, 8.5}, {10.5, 14.5}}, {{7.5, 11.5}, {13.5, 11.5}}, {{30.5, 11.5}, {36.5, 11.5}}}, k);
        EXPECT_EQ(g.signs.color.alpha(), 235);  // white at 92%
    }
}

TEST(LogoGeometry, PathsForTheShapes)
{
    const LogoGeometry g = logoGeometry(44);
    EXPECT_EQ(g.chevronPath(), QStringLiteral("M 10.5 36 L 22 8 L 33.5 36"));
    EXPECT_EQ(g.barsPath(), QStringLiteral("M 18.6 27.6 L 25.4 27.6 M 18.6 32.4 L 25.4 32.4"));
    EXPECT_EQ(g.tilePath(), QStringLiteral("M 11 0 H 33 A 11 11 0 0 1 44 11 V 33 A 11 11 0 0 1 33 44 H 11 A 11 11 0 0 1 0 33 V 11 "
                                           "A 11 11 0 0 1 11 0 Z"));
    EXPECT_EQ(roundedRectPath(100, 20, 50), roundedRectPath(100, 20, 10));  // clamped to half the height
    // A radius of 0 has to leave out the arc commands altogether, not write arcs of zero size.
    EXPECT_EQ(roundedRectPath(30, 20, 0), QStringLiteral("M 0 0 H 30 V 20 H 0 Z"));
}

TEST(OrnamentsGeometry, DiscsAndArcFollowTheArea)
{
    const OrnamentsGeometry g = ornamentsGeometry({400, 200});
    EXPECT_EQ(g.disc1Center, QPointF(368, 10));
    EXPECT_DOUBLE_EQ(g.disc1Radius, 152);
    EXPECT_EQ(g.disc2Center, QPointF(20, 190));
    EXPECT_DOUBLE_EQ(g.disc2Radius, 112);
    EXPECT_EQ(g.arcCenter, QPointF(312, 120));
    EXPECT_DOUBLE_EQ(g.arcRadius, 88);
    EXPECT_DOUBLE_EQ(g.arcStart, -90);
    EXPECT_DOUBLE_EQ(g.arcSweep, 216);
    EXPECT_DOUBLE_EQ(g.arcWidth, 1.2);
    EXPECT_EQ(g.discColor.alpha(), 15);  // white at 6%
    // rgb() leaves the alpha out, so the hue is compared here and the opacity on its own below:
    // 0.22 × 255 = 56.1, stored as 56.
    EXPECT_EQ(g.arcColor.rgb(), QColor::fromRgba(AppColors::gold).rgb());
    EXPECT_EQ(g.arcColor.alpha(), 56);   // gold at 22%
}
