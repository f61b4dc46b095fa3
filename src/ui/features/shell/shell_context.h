#pragma once
// What the navigation shell stands on, and the object that carries it to the shell.
#include "ui/features/shared/onboarding/app_tour.h"
#include "ui/routing/router.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The router whose branches it shows and the tour it starts; both outlive the shell.
struct ShellContext {
    Router* router = nullptr;
    AppTour* tour = nullptr;

    bool isComplete() const { return router && tour; }
};

// The shell's `context`, made by the application.
class ShellContextHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application for the shell")
    Q_PROPERTY(AppTour* tour READ tour CONSTANT)
public:
    explicit ShellContextHolder(ShellContext context, QObject* parent = nullptr) : QObject(parent), m_context(context) {}
    const ShellContext& context() const { return m_context; }
    AppTour* tour() const { return m_context.tour; }

private:
    ShellContext m_context;
};
