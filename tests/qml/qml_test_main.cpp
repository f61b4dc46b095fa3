// Qt Quick Test over the application's own QML module, linked in as the application links it.
// Every warning a QML engine reports (binding errors, type errors, failed loads) fails the run,
// even when the test functions themselves passed.
#include <QQmlEngine>
#include <QQmlError>
#include <QQmlFileSelector>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <cstdio>

#include "qml_test_kit.h"

Q_IMPORT_QML_PLUGIN(SolvendaraPlugin)

namespace {
int g_qmlWarnings = 0;
}

class Setup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        // As the application's engine: Qt's own QML (its file dialog) comes in the style's variant.
        new QQmlFileSelector(engine, engine);
        QmlTestKit::attach(engine);
        QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError>& warnings) {
            for (const QQmlError& w : warnings) {
                ++g_qmlWarnings;
                std::fprintf(stderr, "QML warning: %s\n", qPrintable(w.toString()));
            }
        });
    }
};

int main(int argc, char** argv)
{
    Setup setup;
    const int failures = quick_test_main_with_setup(argc, argv, "solvendara_qml", nullptr, &setup);
    if (g_qmlWarnings > 0)
        std::fprintf(stderr, "FAIL: %d QML warning(s)\n", g_qmlWarnings);
    return failures != 0 || g_qmlWarnings > 0 ? 1 : 0;
}

#include "qml_test_main.moc"
