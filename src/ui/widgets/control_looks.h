#pragma once
// The arithmetic behind the shared display controls, kept out of QML so it can be tested:
// colour blends, the avatar's text colour, the contribution status pill, the entrance delay,
// the progress fraction and the information row's value. QML reaches it as the Looks
// singleton.
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

struct PillLook {
    QString label;
    QColor color;
    QString icon;  // a name of the Icons table
};

class ControlLooks {
public:
    ControlLooks() = delete;

    // A linear mix toward white: 0 gives the colour, 1 white. The alpha stays.
    static QColor blendTowardWhite(const QColor& color, double amount);
    // WCAG relative luminance, 0 (black) to 1 (white).
    static double relativeLuminance(const QColor& color);
    // Dark text on light colours (luminance above 0.55), else white.
    static QColor avatarTextColor(const QColor& background);
    static constexpr QRgb avatarDarkText = 0xFF24101F;

    // The pill of a contribution's status kind, by exact comparison.
    static PillLook contributionPill(const QString& statusKind);
    // Milliseconds before the entrance of the item at a list position (0..8 × 40).
    static int entranceDelayMs(int index);
    // A progress value as the fraction the bar fills.
    static double trackFraction(double value);
    // The text an information row shows: "—" for an absent or blank value.
    static QString infoValue(const QVariant& value);
};

// Looks in QML.
class LooksSingleton : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Looks)
    QML_SINGLETON
public:
    explicit LooksSingleton(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QColor blendTowardWhite(const QColor& color, double amount) const { return ControlLooks::blendTowardWhite(color, amount); }
    Q_INVOKABLE QColor avatarTextColor(const QColor& background) const { return ControlLooks::avatarTextColor(background); }
    // {label, color, icon}
    Q_INVOKABLE QVariantMap contributionPill(const QString& statusKind) const;
    Q_INVOKABLE int entranceDelay(int index) const { return ControlLooks::entranceDelayMs(index); }
    Q_INVOKABLE double trackFraction(double value) const { return ControlLooks::trackFraction(value); }
    Q_INVOKABLE QString infoValue(const QVariant& value) const { return ControlLooks::infoValue(value); }
};
