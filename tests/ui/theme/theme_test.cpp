/*
 * Checks the colours, fonts and icons of the theme, and the controller that blends between light
 * and dark. Whole themes are compared by flattening each colour property into a map from name to
 * colour, so a mismatch can be traced to one part. The controller cases run the event loop until
 * the blend fraction arrives, because the dark flag changes at once while the colours follow over
 * time. Cases that alter the application palette put it back when they end.
 */
#include "ui/theme/app_colors.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_controller.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QPalette>
#include <QRawFont>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <cstdint>

namespace {

// fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would ignore.
QColor argb(QRgb v) { return QColor::fromRgba(v); }

// The reference hash in 64-bit arithmetic, independent of the one under test.
int referenceIndex(const QString& label)
{
    // Reducing at each step keeps h below 2^31, so h * 31 plus a code unit fits easily in 64 bits
    // and nothing wraps. For "abc" the hash is 96354, which divides by 9 and so gives index 0.
    std::uint64_t h = 0;
    for (const QChar c : label)
        h = (h * 31 + c.unicode()) % (std::uint64_t(1) << 31);
    return static_cast<int>(h % 9);
}

// Every colour property of a gadget, by name.
template <typename G>
QHash<QString, QColor> colorsOf(const G& gadget)
{
    // The properties are found through the meta-object, so a colour added to a gadget is compared
    // without touching this test. Starting at propertyOffset leaves out inherited properties, and
    // those of another type, such as a radius, are skipped.
    QHash<QString, QColor> out;
    const QMetaObject& mo = G::staticMetaObject;
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
        const QMetaProperty p = mo.property(i);
        if (p.metaType().id() == QMetaType::QColor)
            out.insert(QString::fromLatin1(p.name()), p.readOnGadget(&gadget).template value<QColor>());
    }
    return out;
}

// Each colour of every part of a theme, named "part.property".
QHash<QString, QColor> allColors(const ThemeData& t)
{
    // The part name in front keeps equal property names of two parts from overwriting each other
    // in the map. The parts are listed by hand, so a new one has to be added here before the
    // comparisons see it.
    QHash<QString, QColor> out;
    const auto add = [&out](const char* part, const QHash<QString, QColor>& colors) {
        for (auto it = colors.begin(); it != colors.end(); ++it)
            out.insert(QLatin1String(part) + QLatin1Char('.') + it.key(), it.value());
    };
    add("colors", colorsOf(t.colors));
    add("appBar", colorsOf(t.appBar));
    add("card", colorsOf(t.card));
    add("input", colorsOf(t.input));
    add("filledButton", colorsOf(t.filledButton));
    add("tonalButton", colorsOf(t.tonalButton));
    add("outlinedButton", colorsOf(t.outlinedButton));
    add("textButton", colorsOf(t.textButton));
    add("chip", colorsOf(t.chip));
    add("navigationBar", colorsOf(t.navigationBar));
    add("tabBar", colorsOf(t.tabBar));
    add("fab", colorsOf(t.fab));
    add("snackBar", colorsOf(t.snackBar));
    add("sheet", colorsOf(t.sheet));
    add("dialog", colorsOf(t.dialog));
    add("divider", colorsOf(t.divider));
    add("listTile", colorsOf(t.listTile));
    return out;
}

// Runs the event loop for up to two seconds so that the blend can advance. The comparison is exact
// on purpose: a blend has to end on its target, not close to it. A timeout reports the fraction
// reached, and the test goes on.
void waitForChange(ThemeController& theme, double target)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return theme.fraction() == target; }, 2000)) << theme.fraction();
}

// The palette belongs to the whole application, so a change would leak into later tests. Restoring
// it in the destructor also covers a test that ends early on a failed assertion.
class PaletteGuard {
public:
    PaletteGuard() : m_saved(QGuiApplication::palette()) {}
    ~PaletteGuard() { QGuiApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

QPalette paletteWithWindow(QColor window)
{
    QPalette p = QGuiApplication::palette();
    p.setColor(QPalette::Window, window);
    return p;
}

}  // namespace

TEST(AppColors, ForLabelIsStableAndPicksByCodeUnits)
{
    // An empty label is a case of its own: its hash would be 0, the index that gives "abc" its
    // pink.
    EXPECT_EQ(AppColors::forLabel(QString()), argb(AppColors::plum));
    EXPECT_EQ(AppColors::forLabel(QStringLiteral("abc")), argb(AppColors::pink));  // index 0
    EXPECT_EQ(AppColors::forLabel(QStringLiteral("A")), argb(AppColors::green));    // 65 mod 9 = 2
    EXPECT_EQ(AppColors::forLabel(QStringLiteral("General Fund")), AppColors::forLabel(QStringLiteral("General Fund")));

    // Long labels run the hash far past 2^31; a surrogate pair counts as two code units.
    const QList<QString> labels = {QString(500, QLatin1Char('z')), QStringLiteral("Building Fund 2024 – Phase II"),
                                   QStringLiteral("Youth 🎉 Ministry"), QString(2000, QChar(0xFFFF))};
    for (const QString& label : labels) {
        SCOPED_TRACE(label.left(30).toStdString());
        ASSERT_EQ(AppColors::labelIndex(label), referenceIndex(label));
        EXPECT_EQ(AppColors::forLabel(label), argb(AppColors::palette[static_cast<size_t>(referenceIndex(label))]));
    }
}

TEST(AppTheme, BlendEndsExactlyOnEachTheme)
{
    const ThemeData& light = AppTheme::light();
    const ThemeData& dark = AppTheme::dark();
    EXPECT_EQ(allColors(ThemeData::lerp(light, dark, 0.0)), allColors(light));
    EXPECT_EQ(allColors(ThemeData::lerp(light, dark, 1.0)), allColors(dark));

    const ThemeData half = ThemeData::lerp(light, dark, 0.5);
    // Per channel: (255 + 29) / 2 = 142 = 0x8E, (255 + 16) / 2 = 135.5, rounded up to 0x88, and
    // (255 + 25) / 2 = 140 = 0x8C. The border's alpha rounds up the same way, from 204 and 153 to
    // 178.5 and then 179.
    EXPECT_EQ(half.colors.surface, QColor(0x8E, 0x88, 0x8C));  // white and 0x1D1019 halfway
    EXPECT_EQ(half.card.borderColor.alpha(), 179);             // 80% and 60% of 255 halfway
    EXPECT_EQ(half.card.radius, 20);
}

TEST(ThemeController, ModeChangeBlendsOverOneFractionAndLandsOnTheDarkRoles)
{
    ThemeController theme;
    theme.setMode(QStringLiteral("light"));
    // Settling on light first gives the blend below a known start, and the spy created afterwards
    // counts just the signals of the change to dark.
    waitForChange(theme, 0.0);
    EXPECT_EQ(theme.primary(), argb(0xFF810262));
    EXPECT_FALSE(theme.dark());

    QSignalSpy colors(&theme, &ThemeController::colorsChanged);
    theme.setMode(QStringLiteral("dark"));
    EXPECT_TRUE(theme.dark());  // the target at once, the colours on their way
    EXPECT_EQ(theme.mode(), QStringLiteral("dark"));
    // The wide window lets a slow machine still catch the blend on its way. It is an assertion
    // because the two comparisons below mean nothing once the blend has reached an end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return theme.fraction() > 0.2 && theme.fraction() < 0.8; }, 1000));
    EXPECT_NE(theme.primary(), AppTheme::light().colors.primary);
    EXPECT_NE(theme.primary(), AppTheme::dark().colors.primary);

    waitForChange(theme, 1.0);
    EXPECT_GT(colors.count(), 2);
    EXPECT_EQ(allColors(theme.current()), allColors(AppTheme::dark()));
    EXPECT_EQ(theme.primary(), argb(0xFF7CCB9E));
    EXPECT_EQ(theme.navigationBar().selectedIconColor, argb(0xFF7CCB9E));

    // Back again, and an unknown mode counts as "system".
    theme.setMode(QStringLiteral("light"));
    waitForChange(theme, 0.0);
    EXPECT_EQ(allColors(theme.current()), allColors(AppTheme::light()));
    theme.setMode(QStringLiteral("sepia"));
    EXPECT_EQ(theme.mode(), QStringLiteral("system"));
}

TEST(ThemeController, SystemModeFollowsThePlatformPalette)
{
    PaletteGuard guard;
    QGuiApplication::setPalette(paletteWithWindow(QColor(0xEF, 0xEF, 0xEF)));
    ThemeController theme;
    theme.setMode(QStringLiteral("system"));
    EXPECT_FALSE(theme.dark());

    QGuiApplication::setPalette(paletteWithWindow(QColor(0x30, 0x30, 0x30)));
    // The event loop has not run since the palette was set, so the target has to follow within the
    // setPalette call itself; the colours are waited for afterwards.
    EXPECT_TRUE(theme.dark());
    waitForChange(theme, 1.0);

    // An explicit mode ignores the palette.
    theme.setMode(QStringLiteral("light"));
    QGuiApplication::setPalette(paletteWithWindow(QColor(0x20, 0x20, 0x20)));
    EXPECT_FALSE(theme.dark());

    theme.setMode(QStringLiteral("system"));
    // The palette turned dark while the explicit mode ignored it, so going back to "system" has to
    // read the present palette and not the one last followed.
    EXPECT_TRUE(theme.dark());
    QGuiApplication::setPalette(paletteWithWindow(QColor(0xF0, 0xF0, 0xF0)));
    EXPECT_FALSE(theme.dark());
}

TEST(AppFonts, EveryWeightResolvesToItsEmbeddedFace)
{
    ASSERT_TRUE(AppFonts::load());
    for (const QString& licence : AppFonts::licenceFiles())
        EXPECT_TRUE(QFile::exists(licence)) << licence.toStdString();

    const struct {
        int weight;
        const char* style;
    } faces[] = {{400, "Regular"}, {500, "Medium"}, {600, "SemiBold"}, {700, "Bold"}, {800, "ExtraBold"}};
    for (const auto& face : faces) {
        SCOPED_TRACE(face.weight);
        // QFontInfo describes the font actually matched, not the one asked for. A face that failed
        // to load would therefore show up here as another family, style or weight.
        QFont font = AppTheme::font(16, face.weight);
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), AppFonts::family);
        EXPECT_EQ(info.styleName(), QLatin1String(face.style));
        EXPECT_EQ(info.weight(), face.weight);
    }
}

TEST(Icons, EveryNameIsUniqueAndHasAGlyphInTheEmbeddedFont)
{
    QFile file(QStringLiteral(":/Solvendara/fonts/MaterialIcons-Regular.ttf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A raw font built from the file's own bytes has no fallback fonts, so a glyph missing from
    // the file cannot be covered up by one from the system.
    const QRawFont font(file.readAll(), 24);
    ASSERT_TRUE(font.isValid());
    EXPECT_EQ(font.familyName(), AppFonts::iconFamily);

    QSet<QString> names;
    for (const IconCode& icon : Icons::table()) {
        SCOPED_TRACE(icon.name);
        EXPECT_FALSE(names.contains(QLatin1String(icon.name)));
        names.insert(QLatin1String(icon.name));
        EXPECT_TRUE(font.supportsCharacter(icon.code));
    }
    EXPECT_EQ(Icons::glyph(QStringLiteral("home")), QString(QChar(0xE88A)));
    EXPECT_TRUE(Icons::glyph(QStringLiteral("no_such_icon")).isEmpty());
}
