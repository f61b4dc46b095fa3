#include "ui/app/screen_contexts.h"

#include "ui/app/contexts/feature_contexts.h"

#include <QJSEngine>
#include <QObject>

ScreenContexts::ScreenContexts(AppScope& scope) : m_scope(scope)
{
    addAccountContexts(*this);
    addCommunityContexts(*this);
    addContentContexts(*this);
    addDataContexts(*this);
    addExportsContexts(*this);
    addGivingContexts(*this);
    addHomeContexts(*this);
    addMembersContexts(*this);
    addPlatformContexts(*this);
    addProfileContexts(*this);
    addShellContexts(*this);
    addUsersContexts(*this);
}

ScreenContexts::~ScreenContexts() = default;

void ScreenContexts::add(const QStringList& screens, Make make)
{
    const std::size_t feature = m_features.size();
    m_features.push_back(Feature{std::move(make), nullptr});
    for (const QString& screen : screens) {
        Q_ASSERT_X(!m_featureOf.contains(screen), "ScreenContexts::add", qPrintable(screen + QStringLiteral(" has two contexts")));
        m_featureOf.insert(screen, feature);
    }
}

QObject* ScreenContexts::forScreen(const QString& screen)
{
    const auto found = m_featureOf.constFind(screen);
    if (found == m_featureOf.constEnd())
        return nullptr;
    Feature& feature = m_features[*found];
    if (!feature.made) {
        feature.made = feature.make(m_scope);
        // QML reads it through a call; without this it would take the object as its own.
        QJSEngine::setObjectOwnership(feature.made.get(), QJSEngine::CppOwnership);
    }
    return feature.made.get();
}
