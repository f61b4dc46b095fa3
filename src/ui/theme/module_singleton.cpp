#include "ui/theme/module_singleton.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

QObject* moduleSingleton(QQmlEngine* engine, const char* name)
{
    // The module registers its types when it is first imported, so look the singleton up
    // through an import rather than by type id.
    QQmlComponent component(engine);
    component.setData(QByteArray("import QtQml\nimport Solvendara\nQtObject { readonly property QtObject value: ") + name + "\n}",
                      QUrl(QStringLiteral("qrc:/Solvendara/moduleSingleton.qml")));
    const std::unique_ptr<QObject> probe(component.create());
    return probe ? probe->property("value").value<QObject*>() : nullptr;
}
