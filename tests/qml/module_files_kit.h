#pragma once
// The application's QML module as the tests see it: the QML files it holds, read from the
// resources the application itself loads them from, and whether each loads in the test's
// engine. QML reaches it as `moduleFiles`.
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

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
    // Every `Type.Key` (or `Type.Enum.Key`) in the module's files, or in `source` when given,
    // whose Type is one of the module's: "checked", how many, and "unknown", those that name no
    // key of the type's enums ("<file>:<line>: Type.Key"). QML reads an unknown key as
    // undefined without a word, so a state compared to it would never match.
    Q_INVOKABLE QVariantMap checkEnumKeys(const QString& source = QString()) const;

private:
    explicit ModuleFilesKit(QQmlEngine* engine);

    bool isEnumKey(const QString& reference) const;

    QQmlEngine* m_engine;
    mutable QHash<QString, bool> m_keys;
};
