#pragma once
// The brand palette and the colours that carry a meaning, the same in both themes.
#include <QColor>
#include <QGradientStops>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>

class AppColors {
public:
    AppColors() = delete;

    static constexpr QRgb plum = 0xFF810262;
    static constexpr QRgb pink = 0xFFC2449A;
    static constexpr QRgb deepPlum = 0xFF3F0133;
    static constexpr QRgb gold = 0xFFFBC438;
    static constexpr QRgb green = 0xFF05A173;
    static constexpr QRgb blue = 0xFF2364AA;
    static constexpr QRgb amber = 0xFFD78521;
    static constexpr QRgb teal = 0xFF175676;
    static constexpr QRgb coral = 0xFFEF5B5B;
    static constexpr QRgb lilac = 0xFFD9A7C9;
    static constexpr QRgb red = 0xFFDE1A1A;

    // What the colours mean on the screens.
    static constexpr QRgb posted = green;
    static constexpr QRgb draft = blue;
    static constexpr QRgb voided = red;
    static constexpr QRgb refunded = amber;
    static constexpr QRgb pledged = amber;
    static constexpr QRgb positive = green;
    static constexpr QRgb negative = coral;

    // The colours that labels, donut slices and key-figure tiles take by position.
    static constexpr std::array<QRgb, 9> palette = {pink, gold, green, blue, amber, green, teal, coral, lilac};

    // A stable palette colour for any label text; plum for the empty label.
    static QColor forLabel(const QString& label);
    // The index into palette that forLabel picks (-1 for the empty label).
    static int labelIndex(const QString& label);

    // Pink, plum and deep plum, laid from the top-left to the bottom-right corner.
    static QGradientStops brandGradientStops();
};

// AppColors for QML: AppColors.plum, AppColors.posted, AppColors.palette[i],
// AppColors.forLabel(text), AppColors.gradientStops (position and colour of each stop).
class AppColorsSingleton : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppColors)
    QML_SINGLETON
    Q_PROPERTY(QColor plum READ plum CONSTANT)
    Q_PROPERTY(QColor pink READ pink CONSTANT)
    Q_PROPERTY(QColor deepPlum READ deepPlum CONSTANT)
    Q_PROPERTY(QColor gold READ gold CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor blue READ blue CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QColor teal READ teal CONSTANT)
    Q_PROPERTY(QColor coral READ coral CONSTANT)
    Q_PROPERTY(QColor lilac READ lilac CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor posted READ posted CONSTANT)
    Q_PROPERTY(QColor draft READ draft CONSTANT)
    Q_PROPERTY(QColor voided READ voided CONSTANT)
    Q_PROPERTY(QColor refunded READ refunded CONSTANT)
    Q_PROPERTY(QColor pledged READ pledged CONSTANT)
    Q_PROPERTY(QColor positive READ positive CONSTANT)
    Q_PROPERTY(QColor negative READ negative CONSTANT)
    Q_PROPERTY(QVariantList palette READ palette CONSTANT)
    Q_PROPERTY(QVariantList gradientStops READ gradientStops CONSTANT)

public:
    explicit AppColorsSingleton(QObject* parent = nullptr) : QObject(parent) {}

    QColor plum() const { return QColor::fromRgba(AppColors::plum); }
    QColor pink() const { return QColor::fromRgba(AppColors::pink); }
    QColor deepPlum() const { return QColor::fromRgba(AppColors::deepPlum); }
    QColor gold() const { return QColor::fromRgba(AppColors::gold); }
    QColor green() const { return QColor::fromRgba(AppColors::green); }
    QColor blue() const { return QColor::fromRgba(AppColors::blue); }
    QColor amber() const { return QColor::fromRgba(AppColors::amber); }
    QColor teal() const { return QColor::fromRgba(AppColors::teal); }
    QColor coral() const { return QColor::fromRgba(AppColors::coral); }
    QColor lilac() const { return QColor::fromRgba(AppColors::lilac); }
    QColor red() const { return QColor::fromRgba(AppColors::red); }
    QColor posted() const { return QColor::fromRgba(AppColors::posted); }
    QColor draft() const { return QColor::fromRgba(AppColors::draft); }
    QColor voided() const { return QColor::fromRgba(AppColors::voided); }
    QColor refunded() const { return QColor::fromRgba(AppColors::refunded); }
    QColor pledged() const { return QColor::fromRgba(AppColors::pledged); }
    QColor positive() const { return QColor::fromRgba(AppColors::positive); }
    QColor negative() const { return QColor::fromRgba(AppColors::negative); }
    QVariantList palette() const;
    // Each stop as {position, color}.
    QVariantList gradientStops() const;

    Q_INVOKABLE QColor forLabel(const QString& label) const { return AppColors::forLabel(label); }
};
