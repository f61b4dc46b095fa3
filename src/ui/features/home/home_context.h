#pragma once
// What the home screen stands on, and the object that carries it to the page.
#include "ui/features/shared/screen_context.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The dashboards' screen context: who is signed in, the rights, the main dashboard, the
// quick actions' navigation and the desktop for the birthdays' links.
using HomeContext = ScreenContext;

// The home page's `context`, made by the application.
class HomeContextHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application for the home page")
public:
    explicit HomeContextHolder(HomeContext context, QObject* parent = nullptr) : QObject(parent), m_context(std::move(context)) {}
    const HomeContext& context() const { return m_context; }

private:
    HomeContext m_context;
};
