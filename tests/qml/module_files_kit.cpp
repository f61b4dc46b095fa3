/*
 * Finds the QML files in the application's resources and checks them against the engine the kit is
 * attached to. Every query starts from one sorted list of resource paths, turned into "qrc:" URLs
 * for the caller. Files are then compiled without making an object, searched as text, or scanned
 * line by line for enum keys. The key check asks the QML engine itself and keeps each answer, so a
 * key used in many files is evaluated once.
 */
#include "module_files_kit.h"

#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QtQml/qqml.h>

#include <memory>

namespace {

const QString kModuleFolder = QStringLiteral(":/Solvendara");

QStringList resourcePaths(const QString& folder, bool subfolders)
{
    QStringList paths;
    QDirIterator it(folder, {QStringLiteral("*.qml")}, QDir::Files, subfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext())
        paths << it.next();
    // QDirIterator promises no order, so sorting keeps the lists and error texts the same from run
    // to run.
    paths.sort();
    return paths;
}

QUrl urlOf(const QString& resourcePath)
{
    // ":/Solvendara/Main.qml" becomes "qrc:/Solvendara/Main.qml"; the path already brings the
    // colon.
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

QVariantMap ModuleFilesKit::checkEnumKeys(const QString& source) const
{
    QList<std::pair<QString, QString>> sources;  // (name, text)
    // Null, the default argument, means the module's own files; an empty but non-null text is
    // scanned as a source and finds nothing.
    if (source.isNull()) {
        for (const QString& path : resourcePaths(kModuleFolder, true)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                sources.append({urlOf(path).toString(), QString::fromUtf8(file.readAll())});
        }
    } else {
        sources.append({QStringLiteral("source"), source});
    }
    // An enum key starts upper-case, as a type does; a property never does.
    static const QRegularExpression reference(QStringLiteral("(?<![\\w.])([A-Z]\\w*)\\.([A-Z]\\w*)(\\.[A-Z]\\w*)?"));
    int checked = 0;
    QStringList unknown;
    for (const auto& [name, text] : sources) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // "import QtQuick.Controls" has the shape of Type.Key, so import lines are left out.
            if (lines[i].trimmed().startsWith(QLatin1String("import ")))
                continue;
            // In "Member.Status.Active" the first capture is "Member" and the whole match is the
            // key to check. The lookbehind stops a match from starting inside a word or after a
            // dot, so "root.Member.Active" gives none.
            for (auto it = reference.globalMatch(lines[i]); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                // A negative id means the module registers no such type, so the name is not
                // counted as checked.
                if (qmlTypeId("Solvendara", 1, 0, match.captured(1).toUtf8().constData()) < 0)
                    continue;  // Qt's own types
                ++checked;
                if (!isEnumKey(match.captured(0)))
                    unknown << QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(match.captured(0));
            }
        }
    }
    return {{QStringLiteral("checked"), checked}, {QStringLiteral("unknown"), unknown}};
}

bool ModuleFilesKit::isEnumKey(const QString& reference) const
{
    const auto known = m_keys.constFind(reference);
    if (known != m_keys.cend())
        return *known;
    // Read as the module's files read it: an enum key is a number, anything else is not.
    QQmlComponent component(m_engine);
    component.setData(QStringLiteral("import QtQml\nimport Solvendara\nQtObject { readonly property var value: %1 }\n").arg(reference).toUtf8(),
                      QUrl(QStringLiteral("qrc:/enum_key_check.qml")));
    // An unknown key reads as undefined, and a source that fails to compile gives no object;
    // either way the value is no number and the key counts as unknown.
    std::unique_ptr<QObject> object(component.create());
    const QVariant value = object ? object->property("value") : QVariant();
    const bool isKey = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Double;
    m_keys.insert(reference, isKey);
    return isKey;
}
