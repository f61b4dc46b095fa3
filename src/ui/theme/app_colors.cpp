#include "ui/theme/app_colors.h"

#include <QVariantMap>

int AppColors::labelIndex(const QString& label)
{
    if (label.isEmpty())
        return -1;
    // Over UTF-16 code units in unsigned arithmetic, so the value never overflows a sign.
    quint32 h = 0;
    for (const QChar c : label)
        h = (h * 31u + c.unicode()) & 0x7FFFFFFFu;
    return static_cast<int>(h % palette.size());
}

QColor AppColors::forLabel(const QString& label)
{
    const int index = labelIndex(label);
    return QColor::fromRgba(index < 0 ? plum : palette[static_cast<size_t>(index)]);
}

QGradientStops AppColors::brandGradientStops()
{
    return {{0.0, QColor::fromRgba(pink)}, {0.55, QColor::fromRgba(plum)}, {1.0, QColor::fromRgba(deepPlum)}};
}

QVariantList AppColorsSingleton::palette() const
{
    QVariantList out;
    for (const QRgb c : AppColors::palette)
        out.append(QColor::fromRgba(c));
    return out;
}

QVariantList AppColorsSingleton::gradientStops() const
{
    QVariantList out;
    for (const auto& [position, color] : AppColors::brandGradientStops())
        out.append(QVariantMap{{QStringLiteral("position"), position}, {QStringLiteral("color"), color}});
    return out;
}
