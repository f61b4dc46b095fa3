/*
 * Maps screen names to the context objects that QML pages use. The constructor lets each feature
 * register its names with either a maker, whose result is kept here, or a finder, whose object
 * belongs to the scope. A lookup goes from name to index to feature, and builds a made object only
 * on first use.
 */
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
    addFeature(screens, Feature{std::move(make), nullptr, nullptr});
}

void ScreenContexts::addKept(const QStringList& screens, Find find)
{
    addFeature(screens, Feature{nullptr, std::move(find), nullptr});
}

void ScreenContexts::addFeature(const QStringList& screens, Feature feature)
{
    // An index stays valid when the vector grows and moves its features; a pointer would not.
    const std::size_t index = m_features.size();
    m_features.push_back(std::move(feature));
    for (const QString& screen : screens) {
        // Checked in debug builds only; elsewhere a later registration replaces the earlier one
        // for that name.
        Q_ASSERT_X(!m_featureOf.contains(screen), "ScreenContexts::add", qPrintable(screen + QStringLiteral(" has two contexts")));
        m_featureOf.insert(screen, index);
    }
}

QObject* ScreenContexts::forScreen(const QString& screen)
{
    const auto found = m_featureOf.constFind(screen);
    if (found == m_featureOf.constEnd())
        return nullptr;
    Feature& feature = m_features[*found];
    QObject* object = nullptr;
    // A finder is asked on each call and its result is not stored, so the scope's present object
    // is the one returned.
    if (feature.find) {
        object = feature.find(m_scope);
    } else {
        if (!feature.made)
            feature.made = feature.make(m_scope);
        object = feature.made.get();
    }
    // QML reads it through a call; without this it would take the object as its own.
    if (object)
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}
