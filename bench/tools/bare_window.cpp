// The floor of the application's cold start: a bare Qt Quick window of the same size on
// the same Qt, with a line of text (bench/cold-start.py starts it beside the application).
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
Window {
    width: 1200
    height: 800
    visible: true
    color: "#3b1d4f"
    Text {
        anchors.centerIn: parent
        text: "Solvendara"
        color: "white"
        font.pixelSize: 30
    }
}
)");
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}
