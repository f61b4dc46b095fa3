#include "app/app_scope.h"
#include "core/auth/keychain_secure_store.h"
#include "core/config/app_settings.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// The screens are one static QML module; its plugin is linked in, not loaded from disk.
Q_IMPORT_QML_PLUGIN(SolvendaraPlugin)

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Solvendara"));
    QApplication::setApplicationName(QStringLiteral("Solvendara"));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    // The services of the run; the view models reach them through AppScope::current(). Made
    // before the engine, so the pages go first.
    AppScope scope(AppScopeOptions{.settingsStore = std::make_shared<QSettingsStore>(), .secureStore = std::make_shared<KeychainSecureStore>()});

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Solvendara/app/qml/Main.qml")));
    return app.exec();
}
