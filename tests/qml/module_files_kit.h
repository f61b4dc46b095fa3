#pragma once
// The application's QML module as the tests see it: the QML files it holds, read from the
// resources the application itself loads them from, and whether each loads in the test's
// engine. QML reaches it as `moduleFiles`.
#include <QObject>
#include <QStringList>

class QQmlEngine;

class ModuleFilesKit : public QObject {
    Q_OBJECT
public:
    static void attach(QQmlEngine* engine);

    // Every QML file in a resource folder (the module's own by default) as a "qrc:" URL, in
    // path order, with those of its subfolders unless told otherwise.
    Q_INVOKABLE QStringList qmlFiles(const QString& folder = QStringLiteral(":/Solvendara"), bool subfolders = true) const;
    // The errors of loading each of those files (a missing module among them), one a line;
    // "" when every file loads.
    Q_INVOKABLE QString loadErrors(const QString& folder = QStringLiteral(":/Solvendara"), bool subfolders = true) const;
    // The module's files whose source holds `text` (for example an import).
    Q_INVOKABLE QStringList filesContaining(const QString& text) const;

private:
    explicit ModuleFilesKit(QQmlEngine* engine);

    QQmlEngine* m_engine;
};
