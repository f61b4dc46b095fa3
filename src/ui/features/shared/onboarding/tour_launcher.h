#pragma once
// Shows the tour once, shortly after the shell is first shown, when someone is signed in;
// and leaves its steps with the tour for a replay.
#include "ui/features/shared/onboarding/app_tour.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class TourLauncher : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppTour* tour READ tour WRITE setTour NOTIFY tourChanged)
    // A function that builds the list of steps.
    Q_PROPERTY(QJSValue steps READ steps WRITE setSteps NOTIFY stepsChanged)
public:
    static constexpr int delayMs = 900;

    explicit TourLauncher(QObject* parent = nullptr);
    TourLauncher(AppTour* tour, AppTour::StepsSource steps, QObject* parent = nullptr);

    AppTour* tour() const { return m_tour; }
    void setTour(AppTour* tour);
    QJSValue steps() const { return m_stepsFunction; }
    void setSteps(const QJSValue& steps);

    // Hands the steps to the tour and starts the delay; QML calls it once set up.
    void start();

    void classBegin() override {}
    void componentComplete() override { start(); }

Q_SIGNALS:
    void tourChanged();
    void stepsChanged();

private:
    QVariantList buildSteps();

    QPointer<AppTour> m_tour;
    QJSValue m_stepsFunction;
    AppTour::StepsSource m_steps;
    QTimer m_delay;
};
