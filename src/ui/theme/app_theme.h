/*
 * Declares the value types that make up a theme. The members of each style struct are also Qt
 * properties: they are what the meta-object exposes to readers such as QML, and ThemeData::lerp
 * uses the same list to find the colours it blends. Measures and flags with a default here hold
 * for both themes unless AppTheme::build overrides them, while colours start out invalid and fonts
 * as Qt's default until build sets them. ThemeData groups the structs, and AppTheme hands out the
 * two finished themes.
 */
#pragma once
// The light and the dark theme, built from one brand colour: the colour roles, the text
// styles and the settings of each component, as plain values. The Theme QML singleton
// (theme_controller.h) shows one of them, or a blend of both while the mode changes.
#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// Selects which value of each light and dark pair AppTheme::build takes.
enum class Brightness { light, dark };

// The colour scheme. "muted" in the component settings is onSurfaceVariant.
struct ColorRoles {
    // Q_GADGET gives the struct a meta-object without making it a QObject, so it can still be
    // copied by value. The macro ends in a private section, so the public label before the members
    // is needed.
    Q_GADGET
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor tertiary MEMBER tertiary)
    Q_PROPERTY(QColor error MEMBER error)
    Q_PROPERTY(QColor onError MEMBER onError)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor onSurface MEMBER onSurface)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant)
    Q_PROPERTY(QColor surfaceContainerLowest MEMBER surfaceContainerLowest)
    Q_PROPERTY(QColor surfaceContainerLow MEMBER surfaceContainerLow)
    Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer)
    Q_PROPERTY(QColor surfaceContainerHigh MEMBER surfaceContainerHigh)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant)
    Q_PROPERTY(QColor background MEMBER background)
public:
    // The "on" roles are for content drawn over the role they are named after: a filled button is
    // primary with an onPrimary foreground. Change such a pair together to keep the text readable.
    QColor primary, onPrimary, secondary, tertiary, error, onError, surface, onSurface, onSurfaceVariant;
    // outlineVariant supplies the borders of cards, inputs, chips and outlined buttons as well as
    // the divider, so a change to it reaches all of them.
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, outlineVariant;
    QColor background;  // behind every screen
};

// The type scale: Material's sizes with the brand's weights and spacings. The colour of
// text is onSurface unless a component says otherwise.
struct TextStyles {
    // ThemeData::lerp does not pass this struct to lerpGadget. It holds no colours and build sets
    // the same fonts for both themes, so switching it whole at one half shows no jump.
    Q_GADGET
    Q_PROPERTY(QFont displaySmall MEMBER displaySmall)
    Q_PROPERTY(QFont headlineMedium MEMBER headlineMedium)
    Q_PROPERTY(QFont headlineSmall MEMBER headlineSmall)
    Q_PROPERTY(QFont titleLarge MEMBER titleLarge)
    Q_PROPERTY(QFont titleMedium MEMBER titleMedium)
    Q_PROPERTY(QFont titleSmall MEMBER titleSmall)
    Q_PROPERTY(QFont bodyLarge MEMBER bodyLarge)
    Q_PROPERTY(QFont bodyMedium MEMBER bodyMedium)
    Q_PROPERTY(QFont bodySmall MEMBER bodySmall)
    Q_PROPERTY(QFont labelLarge MEMBER labelLarge)
    Q_PROPERTY(QFont labelMedium MEMBER labelMedium)
    Q_PROPERTY(QFont labelSmall MEMBER labelSmall)
public:
    QFont displaySmall, headlineMedium, headlineSmall, titleLarge, titleMedium, titleSmall;
    QFont bodyLarge, bodyMedium, bodySmall, labelLarge, labelMedium, labelSmall;
};

// The bar's colour is transparent in both themes, so whatever lies behind it shows through; the
// title uses the titleLarge style.
struct AppBarStyle {
    Q_GADGET
    QML_VALUE_TYPE(appBarStyle)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(QColor foreground MEMBER foreground)
    Q_PROPERTY(double elevation MEMBER elevation)
    Q_PROPERTY(QFont titleFont MEMBER titleFont)
public:
    QColor color, foreground;
    double elevation = 0;
    QFont titleFont;
};

// AppTheme::build sets only the two colours. The measures are final as given here, so an edit to a
// default changes the cards of both themes.
struct CardStyle {
    Q_GADGET
    QML_VALUE_TYPE(cardStyle)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(QColor borderColor MEMBER borderColor)
    Q_PROPERTY(double borderWidth MEMBER borderWidth)
    Q_PROPERTY(double radius MEMBER radius)
    Q_PROPERTY(double elevation MEMBER elevation)
    Q_PROPERTY(double margin MEMBER margin)
public:
    QColor color, borderColor;
    double borderWidth = 1, radius = 20, elevation = 0, margin = 0;
};

// A filled text field. At rest (disabled) it has no border; enabled, focused and error
// states draw the border given for them.
struct InputStyle {
    Q_GADGET
    QML_VALUE_TYPE(inputStyle)
    Q_PROPERTY(QColor fill MEMBER fill)
    Q_PROPERTY(double radius MEMBER radius)
    Q_PROPERTY(double paddingLeft MEMBER paddingLeft)
    Q_PROPERTY(double paddingRight MEMBER paddingRight)
    Q_PROPERTY(double paddingTop MEMBER paddingTop)
    Q_PROPERTY(double paddingBottom MEMBER paddingBottom)
    Q_PROPERTY(QColor borderColor MEMBER borderColor)
    Q_PROPERTY(double borderWidth MEMBER borderWidth)
    Q_PROPERTY(QColor focusedBorderColor MEMBER focusedBorderColor)
    Q_PROPERTY(double focusedBorderWidth MEMBER focusedBorderWidth)
    Q_PROPERTY(QColor errorBorderColor MEMBER errorBorderColor)
    Q_PROPERTY(double errorBorderWidth MEMBER errorBorderWidth)
    Q_PROPERTY(double focusedErrorBorderWidth MEMBER focusedErrorBorderWidth)
    Q_PROPERTY(QColor labelColor MEMBER labelColor)
    Q_PROPERTY(QColor hintColor MEMBER hintColor)
public:
    QColor fill;
    // AppTheme::build leaves these measures alone, so they apply to both themes.
    double radius = 16, paddingLeft = 18, paddingRight = 18, paddingTop = 16, paddingBottom = 16;
    QColor borderColor;
    double borderWidth = 1;
    QColor focusedBorderColor;
    // Wider than the resting border, so focus shows by thickness as well as colour: 1 grows to
    // 1.6, and a field in error grows by the same amount when focused.
    double focusedBorderWidth = 1.6;
    QColor errorBorderColor;
    double errorBorderWidth = 1, focusedErrorBorderWidth = 1.6;
    // The hint is the label colour at 70% alpha, so it looks fainter than the label on the same
    // fill.
    QColor labelColor, hintColor;
};

// Filled, tonal, outlined and text buttons. A border width of 0 draws none.
struct ButtonStyle {
    Q_GADGET
    QML_VALUE_TYPE(buttonStyle)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(QColor foreground MEMBER foreground)
    Q_PROPERTY(QColor borderColor MEMBER borderColor)
    Q_PROPERTY(double borderWidth MEMBER borderWidth)
    Q_PROPERTY(double height MEMBER height)
    Q_PROPERTY(double radius MEMBER radius)
    Q_PROPERTY(bool fullWidth MEMBER fullWidth)
    Q_PROPERTY(QFont font MEMBER font)
public:
    QColor color, foreground, borderColor;
    // The filled and tonal buttons raise the height to 56 and the outlined one to 54. The text
    // button stays at 40 but takes a radius of 20, half its height, which makes its ends fully
    // round.
    double borderWidth = 0, height = 40, radius = 18;
    bool fullWidth = false;
    QFont font;
};

// There is no fill for an unselected chip, only a border. With the checkmark off, selection shows
// by the tinted fill, a label weight of 700 instead of 600 and the primary label colour.
struct ChipStyle {
    Q_GADGET
    QML_VALUE_TYPE(chipStyle)
    Q_PROPERTY(double radius MEMBER radius)
    Q_PROPERTY(QColor borderColor MEMBER borderColor)
    Q_PROPERTY(QColor selectedColor MEMBER selectedColor)
    Q_PROPERTY(bool showCheckmark MEMBER showCheckmark)
    Q_PROPERTY(QFont labelFont MEMBER labelFont)
    Q_PROPERTY(QColor labelColor MEMBER labelColor)
    Q_PROPERTY(QFont selectedLabelFont MEMBER selectedLabelFont)
    Q_PROPERTY(QColor selectedLabelColor MEMBER selectedLabelColor)
public:
    double radius = 12;
    QColor borderColor, selectedColor;
    bool showCheckmark = false;
    QFont labelFont;
    QColor labelColor;
    QFont selectedLabelFont;
    QColor selectedLabelColor;
};

// Labels and icons have separate colours, yet build gives both the muted colour at rest and
// primary when selected; set both to keep an entry uniform.
struct NavigationBarStyle {
    Q_GADGET
    QML_VALUE_TYPE(navigationBarStyle)
    Q_PROPERTY(double height MEMBER height)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(double elevation MEMBER elevation)
    Q_PROPERTY(QColor indicatorColor MEMBER indicatorColor)
    Q_PROPERTY(double indicatorRadius MEMBER indicatorRadius)
    Q_PROPERTY(QFont labelFont MEMBER labelFont)
    Q_PROPERTY(QFont selectedLabelFont MEMBER selectedLabelFont)
    Q_PROPERTY(QColor labelColor MEMBER labelColor)
    Q_PROPERTY(QColor selectedLabelColor MEMBER selectedLabelColor)
    Q_PROPERTY(QColor iconColor MEMBER iconColor)
    Q_PROPERTY(QColor selectedIconColor MEMBER selectedIconColor)
public:
    double height = 72;
    QColor color;
    double elevation = 0;
    QColor indicatorColor;
    double indicatorRadius = 14;
    QFont labelFont, selectedLabelFont;
    QColor labelColor, selectedLabelColor, iconColor, selectedIconColor;
};

// The selected tab is a filled box spanning the tab; there is no divider under the bar.
struct TabBarStyle {
    Q_GADGET
    QML_VALUE_TYPE(tabBarStyle)
    Q_PROPERTY(QColor indicatorColor MEMBER indicatorColor)
    Q_PROPERTY(double indicatorRadius MEMBER indicatorRadius)
    Q_PROPERTY(bool divider MEMBER divider)
    Q_PROPERTY(QFont labelFont MEMBER labelFont)
    Q_PROPERTY(QColor labelColor MEMBER labelColor)
    Q_PROPERTY(QFont selectedLabelFont MEMBER selectedLabelFont)
    Q_PROPERTY(QColor selectedLabelColor MEMBER selectedLabelColor)
public:
    // Filled with primary at full strength, unlike the navigation bar's translucent indicator, so
    // the selected label needs a colour that contrasts with it.
    QColor indicatorColor;
    double indicatorRadius = 12;
    bool divider = false;
    QFont labelFont;
    QColor labelColor;
    QFont selectedLabelFont;
    QColor selectedLabelColor;
};

struct FabStyle {
    Q_GADGET
    QML_VALUE_TYPE(fabStyle)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(QColor foreground MEMBER foreground)
    Q_PROPERTY(double elevation MEMBER elevation)
    Q_PROPERTY(double radius MEMBER radius)
    Q_PROPERTY(QFont labelFont MEMBER labelFont)
public:
    QColor color, foreground;
    // The only elevation in these styles that does not default to 0.
    double elevation = 2, radius = 18;
    QFont labelFont;  // of the extended button
};

// Only the colours and the font come from AppTheme::build; the radius and the floating flag are
// fixed here.
struct SnackBarStyle {
    Q_GADGET
    QML_VALUE_TYPE(snackBarStyle)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(QColor textColor MEMBER textColor)
    Q_PROPERTY(QFont font MEMBER font)
    Q_PROPERTY(double radius MEMBER radius)
    Q_PROPERTY(bool floating MEMBER floating)
public:
    QColor color, textColor;
    QFont font;
    double radius = 14;
    bool floating = true;
};

// Bottom sheets: only the top corners are rounded.
struct SheetStyle {
    Q_GADGET
    QML_VALUE_TYPE(sheetStyle)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(double topRadius MEMBER topRadius)
    Q_PROPERTY(bool showHandle MEMBER showHandle)
public:
    QColor color;
    double topRadius = 28;
    bool showHandle = true;
};

// Dialogs and bottom sheets get the same colour pair in build but hold it separately, so either
// can change alone.
struct DialogStyle {
    Q_GADGET
    QML_VALUE_TYPE(dialogStyle)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(double radius MEMBER radius)
public:
    QColor color;
    double radius = 24;
};

struct DividerStyle {
    Q_GADGET
    QML_VALUE_TYPE(dividerStyle)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(double thickness MEMBER thickness)
    Q_PROPERTY(double space MEMBER space)
public:
    QColor color;
    double thickness = 1, space = 1;
};

struct ListTileStyle {
    Q_GADGET
    QML_VALUE_TYPE(listTileStyle)
    Q_PROPERTY(double radius MEMBER radius)
    Q_PROPERTY(QColor iconColor MEMBER iconColor)
public:
    double radius = 16;
    QColor iconColor;
};

// A whole theme held by value, so a blend can be made and dropped without touching the themes it
// came from. A new component needs a member here, its settings in AppTheme::build and a line in
// ThemeData::lerp.
struct ThemeData {
    Brightness brightness = Brightness::light;
    ColorRoles colors;
    TextStyles text;
    AppBarStyle appBar;
    CardStyle card;
    InputStyle input;
    // One type serves all four kinds; they differ only in the values that build assigns.
    ButtonStyle filledButton, tonalButton, outlinedButton, textButton;
    ChipStyle chip;
    NavigationBarStyle navigationBar;
    TabBarStyle tabBar;
    FabStyle fab;
    SnackBarStyle snackBar;
    SheetStyle sheet;
    DialogStyle dialog;
    DividerStyle divider;
    ListTileStyle listTile;

    // Every colour blended from a to b by t (0 gives a, 1 gives b exactly); the other
    // values are the same in both themes and come from b once t reaches one half.
    static ThemeData lerp(const ThemeData& a, const ThemeData& b, double t);
};

// Never instantiated: it only groups the static functions that build the themes and their fonts.
class AppTheme {
public:
    AppTheme() = delete;

    // Both functions build their theme on the first call and return a reference to that same
    // object afterwards, so a caller may hold the reference while the program runs. Nothing
    // rebuilds a theme later.
    static const ThemeData& light();
    static const ThemeData& dark();

    // Standard pixel sizes of the type scale.
    static QFont font(int pixelSize, int weight, double letterSpacing = 0);

private:
    // Runs once for each brightness, called by light and dark.
    static ThemeData build(Brightness brightness);
};

// A colour blended channel by channel (0 gives a, 1 gives b exactly).
QColor lerpColor(const QColor& a, const QColor& b, double t);
