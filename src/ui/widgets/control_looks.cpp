/*
 * Stateless conversions from plain values to what the controls draw, with a thin QML wrapper that
 * turns the pill's struct into a map. Odd input does not fail: numbers are clamped, and an unknown
 * status or a blank value gets a default.
 */
#include "ui/widgets/control_looks.h"

#include "ui/theme/app_colors.h"

#include <algorithm>
#include <cmath>

QColor ControlLooks::blendTowardWhite(const QColor& color, double amount)
{
    const double t = std::clamp(amount, 0.0, 1.0);
    // Each channel covers the share t of its distance to 1: 0.2 at t = 0.5 becomes 0.6.
    const auto mix = [t](double c) { return c + (1.0 - c) * t; };
    return QColor::fromRgbF(float(mix(color.redF())), float(mix(color.greenF())), float(mix(color.blueF())), color.alphaF());
}

double ControlLooks::relativeLuminance(const QColor& color)
{
    // Channels are stored gamma-encoded, so they are made linear before weighting. The weights add
    // up to 1, which keeps white at 1.
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

QColor ControlLooks::avatarTextColor(const QColor& background)
{
    return relativeLuminance(background) > 0.55 ? QColor::fromRgba(avatarDarkText) : QColor(Qt::white);
}

PillLook ControlLooks::contributionPill(const QString& statusKind)
{
    if (statusKind == QLatin1String("posted"))
        return {QStringLiteral("Posted"), QColor::fromRgba(AppColors::posted), QStringLiteral("check_circle")};
    if (statusKind == QLatin1String("voided"))
        return {QStringLiteral("Voided"), QColor::fromRgba(AppColors::voided), QStringLiteral("block")};
    if (statusKind == QLatin1String("refunded"))
        return {QStringLiteral("Refunded"), QColor::fromRgba(AppColors::refunded), QStringLiteral("undo")};
    // The fallback for every other kind, including an empty one or "Posted" with a capital.
    return {QStringLiteral("Draft"), QColor::fromRgba(AppColors::draft), QStringLiteral("edit_note")};
}

int ControlLooks::entranceDelayMs(int index)
{
    // Index 3 waits 120 ms; from index 8 on the delay stays at 320 ms, so long lists do not keep
    // lengthening it.
    return std::clamp(index, 0, 8) * 40;
}

double ControlLooks::trackFraction(double value)
{
    // NaN compares false with both bounds and would pass through the clamp unchanged.
    if (std::isnan(value))
        return 0;
    return std::clamp(value, 0.0, 1.0);
}

QString ControlLooks::infoValue(const QVariant& value)
{
    // Trimming only decides whether the text is blank; text that is shown keeps its outer spaces.
    const QString text = value.isValid() && !value.isNull() ? value.toString() : QString();
    return text.trimmed().isEmpty() ? QStringLiteral("—") : text;
}

QVariantMap LooksSingleton::contributionPill(const QString& statusKind) const
{
    const PillLook look = ControlLooks::contributionPill(statusKind);
    return {{QStringLiteral("label"), look.label}, {QStringLiteral("color"), look.color}, {QStringLiteral("icon"), look.icon}};
}
