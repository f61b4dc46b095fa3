#pragma once
// What the community screens (the tabs and a group's page) stand on, and the object that
// carries it to their pages.
#include "ui/features/shared/screen_context.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The screen context: the groups, services, members of a group and insights, the rights,
// the quick-form sheets, the delete flow and the navigation.
using CommunityContext = ScreenContext;

// The community page's and a group page's `context`, made by the application.
class CommunityContextHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application for the community pages")
public:
    explicit CommunityContextHolder(CommunityContext context, QObject* parent = nullptr) : QObject(parent), m_context(std::move(context)) {}
    const CommunityContext& context() const { return m_context; }

private:
    CommunityContext m_context;
};
