#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QUrl>
#include <QtQuickTest>

class Setup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->rootContext()->setContextProperty(
            QStringLiteral("appQmlDir"), QUrl::fromLocalFile(QStringLiteral(SOLVENDARA_QML_DIR "/")));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(solvendara_qml, Setup)

#include "qml_test_main.moc"
