/*
 * Builds the two themes as plain values and blends between them. The build step fills the colour
 * roles first, then the text styles, then the component settings, which copy from both, so that
 * order matters. The light and the dark theme are each built once and kept. A blend hands each
 * group of settings to lerpGadget, which finds the colours through Qt's meta-object and mixes them
 * with lerpColor.
 */
#include "ui/theme/app_theme.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_fonts.h"

#include <QMetaProperty>

#include <cmath>

namespace {

QColor rgb(QRgb value) { return QColor::fromRgba(value); }

// Replaces the alpha rather than scaling it, so a colour that is already translucent loses its own
// alpha.
QColor withAlpha(const QColor& c, double alpha)
{
    QColor out = c;
    out.setAlphaF(static_cast<float>(alpha));
    return out;
}

// Blends every colour property of a gadget; the rest is taken whole from the nearer side.
template <typename G>
G lerpGadget(const G& a, const G& b, double t)
{
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    // Fonts, sizes and flags are not mixed; they switch at t = 0.5, where b is already the one
    // taken.
    G out = t < 0.5 ? a : b;
    const QMetaObject& mo = G::staticMetaObject;
    // Starts at the struct's own first property. Only members declared with Q_PROPERTY are
    // visited, so a colour without one would jump at one half instead of blending.
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
        const QMetaProperty p = mo.property(i);
        if (p.metaType().id() != QMetaType::QColor)
            continue;
        const QColor from = p.readOnGadget(&a).template value<QColor>();
        const QColor to = p.readOnGadget(&b).template value<QColor>();
        p.writeOnGadget(&out, QVariant::fromValue(lerpColor(from, to, t)));
    }
    return out;
}

}  // namespace

QColor lerpColor(const QColor& a, const QColor& b, double t)
{
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    // Rounds to the nearest step: from 0 to 255 at t = 0.5 gives 127.5, which becomes 128. The
    // difference is signed, so falling channels work too, and since t lies between 0 and 1 here
    // the result stays between x and y.
    const auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    // Alpha is mixed like the other channels, without premultiplying. Qt::transparent is black
    // with alpha 0, so a blend from it to a light colour passes through darker tones.
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), mix(a.alpha(), b.alpha()));
}

ThemeData ThemeData::lerp(const ThemeData& a, const ThemeData& b, double t)
{
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    // The brightness and the text styles are not blended below and come whole from the nearer
    // side. A component added to ThemeData needs its own line here, or its colours would switch
    // abruptly at one half.
    ThemeData out = t < 0.5 ? a : b;
    out.colors = lerpGadget(a.colors, b.colors, t);
    out.appBar = lerpGadget(a.appBar, b.appBar, t);
    out.card = lerpGadget(a.card, b.card, t);
    out.input = lerpGadget(a.input, b.input, t);
    out.filledButton = lerpGadget(a.filledButton, b.filledButton, t);
    out.tonalButton = lerpGadget(a.tonalButton, b.tonalButton, t);
    out.outlinedButton = lerpGadget(a.outlinedButton, b.outlinedButton, t);
    out.textButton = lerpGadget(a.textButton, b.textButton, t);
    out.chip = lerpGadget(a.chip, b.chip, t);
    out.navigationBar = lerpGadget(a.navigationBar, b.navigationBar, t);
    out.tabBar = lerpGadget(a.tabBar, b.tabBar, t);
    out.fab = lerpGadget(a.fab, b.fab, t);
    out.snackBar = lerpGadget(a.snackBar, b.snackBar, t);
    out.sheet = lerpGadget(a.sheet, b.sheet, t);
    out.dialog = lerpGadget(a.dialog, b.dialog, t);
    out.divider = lerpGadget(a.divider, b.divider, t);
    out.listTile = lerpGadget(a.listTile, b.listTile, t);
    return out;
}

QFont AppTheme::font(int pixelSize, int weight, double letterSpacing)
{
    QFont f(AppFonts::family);
    f.setPixelSize(pixelSize);
    // Qt 6 weights follow the 1 to 1000 scale, so 600 is QFont::DemiBold and 700 is QFont::Bold.
    f.setWeight(static_cast<QFont::Weight>(weight));
    // The spacing is in pixels: -0.5 draws the letters half a pixel closer. At 0 the font keeps
    // its default spacing type.
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

const ThemeData& AppTheme::light()
{
    static const ThemeData theme = build(Brightness::light);
    return theme;
}

const ThemeData& AppTheme::dark()
{
    static const ThemeData theme = build(Brightness::dark);
    return theme;
}

ThemeData AppTheme::build(Brightness brightness)
{
    const bool dark = brightness == Brightness::dark;
    // The top byte is kept as alpha, so a literal written without its leading FF would come out
    // fully transparent.
    const auto pick = [dark](QRgb light, QRgb darkValue) { return rgb(dark ? darkValue : light); };
    const QColor white = rgb(0xFFFFFFFF);

    ThemeData t;
    t.brightness = brightness;

    // A reference into t, not a copy: the component settings below read the roles through it, so a
    // role must be assigned before anything copies it.
    ColorRoles& c = t.colors;
    c.primary = pick(AppColors::plum, 0xFF7CCB9E);
    c.onPrimary = pick(0xFFFFFFFF, AppColors::deepPlum);
    c.secondary = pick(AppColors::plum, 0xFFE48BC9);
    // The same gold in both themes, hence no pick.
    c.tertiary = rgb(AppColors::gold);
    c.error = pick(AppColors::red, 0xFFFF8A80);
    c.onError = pick(0xFFFFFFFF, 0xFF690005);
    c.surface = pick(0xFFFFFFFF, 0xFF1D1019);
    c.onSurface = pick(0xFF1F1A1D, 0xFFEBDFE4);
    c.onSurfaceVariant = pick(0xFF4F444A, 0xFFD3C2CA);
    c.surfaceContainerLowest = pick(0xFFFBFBF8, 0xFF140B12);
    c.surfaceContainerLow = pick(0xFFF8F4F7, 0xFF1D1019);
    c.surfaceContainer = pick(0xFFF0F2EC, 0xFF26151F);
    c.surfaceContainerHigh = pick(0xFFE9EDE6, 0xFF243329);
    c.outlineVariant = pick(0xFFE2E6DF, 0xFF2C3B31);
    c.background = pick(0xFFF5F7F2, 0xFF140B12);
    const QColor muted = c.onSurfaceVariant;

    TextStyles& s = t.text;
    s.displaySmall = font(36, 700, -0.5);
    s.headlineMedium = font(28, 700, -0.4);
    s.headlineSmall = font(24, 700, -0.3);
    s.titleLarge = font(22, 700);
    s.titleMedium = font(16, 600, 0.15);
    s.titleSmall = font(14, 600, 0.1);
    s.bodyLarge = font(16, 400, 0.5);
    s.bodyMedium = font(14, 400, 0.25);
    s.bodySmall = font(12, 400, 0.4);
    s.labelLarge = font(14, 600, 0.2);
    s.labelMedium = font(12, 500, 0.5);
    s.labelSmall = font(11, 500, 0.5);

    t.appBar.color = Qt::transparent;
    t.appBar.foreground = c.onSurface;
    t.appBar.titleFont = s.titleLarge;

    t.card.color = pick(0xFFFFFFFF, 0xFF26151F);
    t.card.borderColor = withAlpha(c.outlineVariant, dark ? 0.6 : 0.8);

    t.input.fill = pick(0xFFF3F6F1, 0xFF26151F);
    t.input.borderColor = withAlpha(c.outlineVariant, 0.6);
    t.input.focusedBorderColor = c.primary;
    t.input.errorBorderColor = c.error;
    t.input.labelColor = muted;
    t.input.hintColor = withAlpha(muted, 0.7);

    // The tonal button shares the filled button's size and shape.
    ButtonStyle filled;
    filled.height = 56;
    filled.radius = 18;
    filled.fullWidth = true;
    filled.font = font(16, 700);
    // Both buttons copy the shared measures while filled still has no colours, then set their own.
    t.filledButton = filled;
    t.filledButton.color = c.primary;
    t.filledButton.foreground = c.onPrimary;
    t.tonalButton = filled;
    t.tonalButton.color = withAlpha(c.primary, dark ? 0.25 : 0.12);
    t.tonalButton.foreground = c.primary;

    t.outlinedButton.color = Qt::transparent;
    t.outlinedButton.foreground = c.primary;
    t.outlinedButton.borderColor = c.outlineVariant;
    t.outlinedButton.borderWidth = 1;
    t.outlinedButton.height = 54;
    t.outlinedButton.radius = 18;
    t.outlinedButton.fullWidth = true;
    t.outlinedButton.font = font(15, 600);

    // The border width and fullWidth keep the defaults of ButtonStyle, so this button has no
    // border and is not full width.
    t.textButton.color = Qt::transparent;
    t.textButton.foreground = c.primary;
    t.textButton.height = 40;
    t.textButton.radius = 20;
    t.textButton.font = font(14, 600, 0.2);

    t.chip.borderColor = c.outlineVariant;
    t.chip.selectedColor = withAlpha(c.primary, dark ? 0.28 : 0.12);
    t.chip.labelFont = font(13, 600);
    t.chip.labelColor = c.onSurface;
    t.chip.selectedLabelFont = font(13, 700);
    t.chip.selectedLabelColor = c.primary;

    t.navigationBar.color = pick(0xFFFFFFFF, 0xFF1D1019);
    t.navigationBar.indicatorColor = withAlpha(c.primary, dark ? 0.25 : 0.12);
    t.navigationBar.labelFont = font(12, 500);
    t.navigationBar.selectedLabelFont = font(12, 700);
    t.navigationBar.labelColor = muted;
    t.navigationBar.selectedLabelColor = c.primary;
    t.navigationBar.iconColor = muted;
    t.navigationBar.selectedIconColor = c.primary;

    t.tabBar.indicatorColor = c.primary;
    t.tabBar.labelFont = font(14, 600);
    t.tabBar.labelColor = muted;
    t.tabBar.selectedLabelFont = font(14, 700);
    // The selected label lies on the indicator, which is filled with primary, so it takes
    // onPrimary and not primary as in the navigation bar.
    t.tabBar.selectedLabelColor = c.onPrimary;

    t.fab.color = c.primary;
    t.fab.foreground = c.onPrimary;
    t.fab.labelFont = font(14, 700, 0.2);

    // Dark in both themes, which is why the text is white in both instead of following onSurface.
    t.snackBar.color = pick(0xFF24101F, 0xFF2A3A30);
    t.snackBar.textColor = white;
    t.snackBar.font = font(14, 500, 0.25);

    t.sheet.color = pick(0xFFFFFFFF, 0xFF1D1019);
    t.dialog.color = pick(0xFFFFFFFF, 0xFF1D1019);
    t.divider.color = c.outlineVariant;
    t.listTile.iconColor = muted;
    return t;
}
