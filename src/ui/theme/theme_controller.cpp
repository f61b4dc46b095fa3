/*
 * Keeps the theme that QML reads as a blend between the light and the dark one. A new mode and a
 * change of the platform palette both lead to resolve, which picks the target and starts an
 * animation from wherever the blend stands. The animation feeds setFraction, which rebuilds the
 * current theme and tells QML that the colours changed.
 */
#include "ui/theme/theme_controller.h"

#include "ui/theme/app_fonts.h"
#include "ui/theme/module_singleton.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QVariantAnimation>

ThemeController::ThemeController(QObject* parent) : QObject(parent)
{
    // The text styles name the embedded family: make sure it is there.
    AppFonts::load();
    // The first theme is set directly, without a blend or signals. The mode is still system at
    // this point, so the platform alone decides.
    m_dark = platformIsDark();
    m_fraction = m_dark ? 1.0 : 0.0;
    m_current = m_dark ? AppTheme::dark() : AppTheme::light();
    if (qApp)
        qApp->installEventFilter(this);
}

ThemeController::~ThemeController() = default;

// Null when the engine cannot make the singleton or it is not a ThemeController.
ThemeController* ThemeController::of(QQmlEngine* engine) { return moduleSingleton<ThemeController>(engine, "Theme"); }

QString ThemeController::fontFamily() const { return AppFonts::family; }

void ThemeController::setMode(const QString& mode)
{
    ThemeMode next = ThemeMode::system;
    if (mode == QLatin1String("light"))
        next = ThemeMode::light;
    else if (mode == QLatin1String("dark"))
        next = ThemeMode::dark;
    setThemeMode(next);
}

void ThemeController::setThemeMode(ThemeMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
    resolve(true);
}

bool ThemeController::platformIsDark()
{
    if (!qGuiApp)
        return false;
    return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}

bool ThemeController::eventFilter(QObject* watched, QEvent* event)
{
    // With a fixed light or dark mode the platform's change is ignored. The event is passed on in
    // either case.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && m_mode == ThemeMode::system)
        resolve(true);
    return QObject::eventFilter(watched, event);
}

void ThemeController::resolve(bool animate)
{
    const bool dark = m_mode == ThemeMode::dark || (m_mode == ThemeMode::system && platformIsDark());
    // Going from system to dark on a dark platform changes the mode but not this flag, so
    // darkChanged stays silent.
    if (dark != m_dark) {
        m_dark = dark;
        Q_EMIT darkChanged();
    }
    const double target = m_dark ? 1.0 : 0.0;
    // An old blend is cut off first, or two animations would write the fraction in turn. The
    // pointer is already null if the last one finished and deleted itself.
    if (m_animation) {
        m_animation->disconnect(this);
        m_animation->stop();
        delete m_animation;
    }
    if (!animate || m_fraction == target) {
        setFraction(target);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    // Starting at the present fraction avoids a jump: a change reversed at 0.4 runs from 0.4 back
    // to 0, still over the full duration.
    animation->setStartValue(m_fraction);
    animation->setEndValue(target);
    animation->setDuration(kChangeDurationMs);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setFraction(value.toDouble()); });
    // The last frame lands exactly on the target theme.
    connect(animation, &QVariantAnimation::finished, this, [this, target] { setFraction(target); });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ThemeController::setFraction(double fraction)
{
    // The last frame and the finished handler can both deliver the end value; the second is
    // dropped here.
    if (fraction == m_fraction && (fraction == 0.0 || fraction == 1.0))
        return;
    m_fraction = fraction;
    m_current = ThemeData::lerp(AppTheme::light(), AppTheme::dark(), fraction);
    Q_EMIT colorsChanged();
}

QEasingCurve ThemeController::easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

QEasingCurve ThemeController::easeOutCubic() { return QEasingCurve(QEasingCurve::OutCubic); }
QEasingCurve ThemeController::easeInCubic() { return QEasingCurve(QEasingCurve::InCubic); }
QEasingCurve ThemeController::easeOutBack() { return QEasingCurve(QEasingCurve::OutBack); }
