#pragma once
// The first-run tour: shown once per user over the navigation bar, replayable from the
// profile. One object per application keeps whether a tour is on screen and the steps of
// the last launcher.
#include "core/config/app_settings.h"
#include "ui/features/shared/onboarding/tour_step.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

class AppTour : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showing READ showing NOTIFY showingChanged)
    // The steps on screen, each a map of "title", "body", "icon", "target", "index", "count".
    Q_PROPERTY(QVariantList steps READ steps NOTIFY stepsChanged)
    Q_PROPERTY(int stepIndex READ stepIndex NOTIFY stepIndexChanged)
public:
    // The signed-in user's name; none when nobody is signed in.
    using UserSource = std::function<std::optional<QString>()>;
    using StepsSource = std::function<QVariantList()>;

    static constexpr int settleMs = 280;  // the hole follows its target once the switch has settled

    AppTour(std::shared_ptr<SettingsStore> store, UserSource user, QObject* parent = nullptr);
    explicit AppTour(QObject* parent = nullptr);  // no store and nobody signed in

    // "tour_done:" + the user name in lower case, so names differing only in case share one flag.
    static QString key(const QString& userName);
    QString key() const;  // of the signed-in user ("" when nobody)
    bool done() const;
    bool hasUser() const;

    bool showing() const { return m_showing; }
    QVariantList steps() const;
    int stepIndex() const { return m_index; }

    // Shows `steps` unless a tour is on screen, the user finished it before (unless
    // `force`) or there are none.
    Q_INVOKABLE void show(const QVariantList& steps, bool force = false);
    // The last launcher's steps, whatever the flag.
    Q_INVOKABLE void replay();
    // A selection click, then the next step, or the end after the last.
    Q_INVOKABLE void next();
    // Skipped or finished: the tour goes and is marked done for the user it was shown to.
    Q_INVOKABLE void finish();

    void setLastSteps(StepsSource steps) { m_lastSteps = std::move(steps); }

    // The overlay's geometry. `target` is the target's rectangle in window coordinates, or
    // nothing when it is not on screen; the hole is a rect or null.
    Q_INVOKABLE QVariant holeRect(const QVariant& target, int index, int count) const;
    Q_INVOKABLE QRectF cardRect(const QVariant& hole, qreal windowWidth, qreal windowHeight, qreal cardHeight) const;
    Q_INVOKABLE QString backdropPath(qreal windowWidth, qreal windowHeight, const QVariant& hole) const;

Q_SIGNALS:
    void showingChanged();
    void stepsChanged();
    void stepIndexChanged();
    // Draw the hole again: the target may have moved.
    void relayoutRequested();

private:
    struct Shown {
        QVariantMap step;
        QPointer<QObject> target;
    };

    std::shared_ptr<SettingsStore> m_store;
    UserSource m_user;
    StepsSource m_lastSteps;
    bool m_showing = false;
    QString m_shownKey;
    QList<Shown> m_steps;
    int m_index = 0;
    int m_generation = 0;
};

// QML's "AppTour": the engine's provided tour, or one without store and user.
struct AppTourSingleton {
    Q_GADGET
    QML_FOREIGN(AppTour)
    QML_NAMED_ELEMENT(AppTour)
    QML_SINGLETON
public:
    static AppTour* create(QQmlEngine* engine, QJSEngine* js);
};
