#pragma once
// The contexts the pages of a run are handed as their `context` property: one object per
// feature, made from the scope the first time a page of that feature asks and kept while
// the scope lives. Only src/ui/app builds contexts; a feature declares its own context and
// the object that carries it to QML, and never sees the scope.
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class AppScope;
class QObject;

class ScreenContexts {
public:
    using Make = std::function<std::unique_ptr<QObject>(AppScope&)>;
    using Find = std::function<QObject*(AppScope&)>;

    // Every feature's contexts, registered over `scope`.
    explicit ScreenContexts(AppScope& scope);
    ~ScreenContexts();
    ScreenContexts(const ScreenContexts&) = delete;
    ScreenContexts& operator=(const ScreenContexts&) = delete;

    // The object the page, shell or sheet named `screen` (its name in the route table, or
    // its file's) takes as its `context`; none for one that takes none.
    QObject* forScreen(const QString& screen);

    // The pages named in `screens` share the one object `make` builds.
    void add(const QStringList& screens, Make make);
    // The pages named in `screens` share an object the scope keeps itself.
    void addKept(const QStringList& screens, Find find);

private:
    struct Feature {
        Make make;
        Find find;
        std::unique_ptr<QObject> made;
    };
    void addFeature(const QStringList& screens, Feature feature);

    AppScope& m_scope;
    std::vector<Feature> m_features;
    QHash<QString, std::size_t> m_featureOf;
};
