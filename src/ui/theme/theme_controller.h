#pragma once
// The Theme QML singleton: the colour roles, text styles, component settings and curves of
// the current theme. A mode change blends every colour to the other theme over 350 ms
// along one fraction (0 light, 1 dark). "system" follows the platform palette: a window
// colour darker than mid-grey means dark.
#include "core/config/app_settings.h"
#include "ui/theme/app_theme.h"

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QVariantAnimation;

#define THEME_ROLE(name) \
    Q_PROPERTY(QColor name READ name NOTIFY colorsChanged) \
public: \
    QColor name() const { return m_current.colors.name; } \
private:

#define THEME_STYLE(type, name) \
    Q_PROPERTY(type name READ name NOTIFY colorsChanged) \
public: \
    type name() const { return m_current.name; } \
private:

#define THEME_TEXT(name) \
    Q_PROPERTY(QFont name READ name CONSTANT) \
public: \
    QFont name() const { return m_current.text.name; } \
private:

#define THEME_CURVE(name) \
    Q_PROPERTY(QEasingCurve name READ name CONSTANT) \
public: \
    static QEasingCurve name(); \
private:

class ThemeController : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(double fraction READ fraction NOTIFY colorsChanged)
    Q_PROPERTY(int changeDuration READ changeDuration CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    // "muted" in the component settings.
    Q_PROPERTY(QColor muted READ onSurfaceVariant NOTIFY colorsChanged)

    THEME_ROLE(primary)
    THEME_ROLE(onPrimary)
    THEME_ROLE(secondary)
    THEME_ROLE(tertiary)
    THEME_ROLE(error)
    THEME_ROLE(onError)
    THEME_ROLE(surface)
    THEME_ROLE(onSurface)
    THEME_ROLE(onSurfaceVariant)
    THEME_ROLE(surfaceContainerLowest)
    THEME_ROLE(surfaceContainerLow)
    THEME_ROLE(surfaceContainer)
    THEME_ROLE(surfaceContainerHigh)
    THEME_ROLE(outlineVariant)
    THEME_ROLE(background)

    THEME_TEXT(displaySmall)
    THEME_TEXT(headlineMedium)
    THEME_TEXT(headlineSmall)
    THEME_TEXT(titleLarge)
    THEME_TEXT(titleMedium)
    THEME_TEXT(titleSmall)
    THEME_TEXT(bodyLarge)
    THEME_TEXT(bodyMedium)
    THEME_TEXT(bodySmall)
    THEME_TEXT(labelLarge)
    THEME_TEXT(labelMedium)
    THEME_TEXT(labelSmall)

    THEME_STYLE(AppBarStyle, appBar)
    THEME_STYLE(CardStyle, card)
    THEME_STYLE(InputStyle, input)
    THEME_STYLE(ButtonStyle, filledButton)
    THEME_STYLE(ButtonStyle, tonalButton)
    THEME_STYLE(ButtonStyle, outlinedButton)
    THEME_STYLE(ButtonStyle, textButton)
    THEME_STYLE(ChipStyle, chip)
    THEME_STYLE(NavigationBarStyle, navigationBar)
    THEME_STYLE(TabBarStyle, tabBar)
    THEME_STYLE(FabStyle, fab)
    THEME_STYLE(SnackBarStyle, snackBar)
    THEME_STYLE(SheetStyle, sheet)
    THEME_STYLE(DialogStyle, dialog)
    THEME_STYLE(DividerStyle, divider)
    THEME_STYLE(ListTileStyle, listTile)

    // cubic Bézier (0, 0, 0.58, 1)
    THEME_CURVE(easeOut)
    THEME_CURVE(easeOutCubic)
    THEME_CURVE(easeInCubic)
    THEME_CURVE(easeOutBack)

public:
    static constexpr int kChangeDurationMs = 350;

    explicit ThemeController(QObject* parent = nullptr);
    ~ThemeController() override;

    // The singleton of an engine (made on first use), for the composition root.
    static ThemeController* of(QQmlEngine* engine);

    QString mode() const { return themeModeName(m_mode); }
    // "system", "light" or "dark"; any other text counts as "system".
    void setMode(const QString& mode);
    ThemeMode themeMode() const { return m_mode; }
    void setThemeMode(ThemeMode mode);

    // The theme being moved to (the blend may still be on its way).
    bool dark() const { return m_dark; }
    double fraction() const { return m_fraction; }
    int changeDuration() const { return kChangeDurationMs; }
    QString fontFamily() const;
    const ThemeData& current() const { return m_current; }

    // Whether the platform palette reads as dark.
    static bool platformIsDark();

Q_SIGNALS:
    void modeChanged();
    void darkChanged();
    void colorsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resolve(bool animate);
    void setFraction(double fraction);

    ThemeMode m_mode = ThemeMode::system;
    bool m_dark = false;
    double m_fraction = 0;
    ThemeData m_current;
    QPointer<QVariantAnimation> m_animation;
};

#undef THEME_ROLE
#undef THEME_STYLE
#undef THEME_TEXT
#undef THEME_CURVE
