#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

int main(int argc, char* argv[])
{
    // Charts in QML need the widgets application object.
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Solvendara"));
    QApplication::setApplicationName(QStringLiteral("Solvendara"));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Solvendara/qml/Main.qml")));
    return app.exec();
}
