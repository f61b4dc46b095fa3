#include "module_files_kit.h"

#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

namespace {

const QString kModuleFolder = QStringLiteral(":/Solvendara");

QStringList resourcePaths(const QString& folder, bool subfolders)
{
    QStringList paths;
    QDirIterator it(folder, {QStringLiteral("*.qml")}, QDir::Files, subfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    return paths;
}

QUrl urlOf(const QString& resourcePath)
{
    return QUrl(QStringLiteral("qrc") + resourcePath);
}

}  // namespace

void ModuleFilesKit::attach(QQmlEngine* engine)
{
    engine->rootContext()->setContextProperty(QStringLiteral("moduleFiles"), new ModuleFilesKit(engine));
}

ModuleFilesKit::ModuleFilesKit(QQmlEngine* engine) : QObject(engine), m_engine(engine) {}

QStringList ModuleFilesKit::qmlFiles(const QString& folder, bool subfolders) const
{
    QStringList urls;
    for (const QString& path : resourcePaths(folder, subfolders))
        urls << urlOf(path).toString();
    return urls;
}

QString ModuleFilesKit::loadErrors(const QString& folder, bool subfolders) const
{
    QStringList errors;
    for (const QString& path : resourcePaths(folder, subfolders)) {
        // Compiled only: the imports and types are resolved, nothing is made.
        QQmlComponent component(m_engine, urlOf(path), QQmlComponent::PreferSynchronous);
        if (component.status() != QQmlComponent::Ready)
            errors << component.errorString().trimmed();
    }
    return errors.join(QLatin1Char('\n'));
}

QStringList ModuleFilesKit::filesContaining(const QString& text) const
{
    QStringList urls;
    for (const QString& path : resourcePaths(kModuleFolder, true)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(text))
            urls << urlOf(path).toString();
    }
    return urls;
}
