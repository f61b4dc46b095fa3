// Renders every page of pages.txt in the light and the dark theme and saves a PNG of each.
// Exits non-zero when a page fails to load or to become ready, or any QML warning was
// printed; the pictures themselves are for people to look at.
//   solvendara_screenshots --out DIR [--only NAME] [--settle MS]
#include "ui/theme/app_fonts.h"
#include "ui/theme/theme_controller.h"
#include "qml_test_kit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlFileSelector>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(SolvendaraPlugin)

namespace {

int g_warnings = 0;
constexpr int kReadyTimeoutMs = 10000;
QtMessageHandler g_previous = nullptr;

// Warnings that come from QML (engine, bindings, console.warn) count; the platform's own do not.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    const QString file = QString::fromUtf8(context.file ? context.file : "");
    const bool fromQml = category == QLatin1String("qml") || category == QLatin1String("js") || category.startsWith(QLatin1String("qt.qml"))
                         || file.endsWith(QLatin1String(".qml")) || message.contains(QLatin1String(".qml:"));
    if (type != QtDebugMsg && type != QtInfoMsg && fromQml)
        ++g_warnings;
    if (g_previous)
        g_previous(type, context, message);
}

struct Page {
    QString name;
    QUrl source;
    QSize size{1024, 768};
};

QList<Page> readPages()
{
    QFile file(QStringLiteral(":/screenshots/pages.txt"));
    QList<Page> pages;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return pages;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(space);
        if (parts.size() < 2)
            continue;
        Page page;
        page.name = parts[0];
        page.source = parts[1].startsWith(QLatin1String("qrc:")) ? QUrl(parts[1]) : QUrl(QStringLiteral("qrc:/screenshots/") + parts[1]);
        if (parts.size() > 2) {
            const QStringList wh = parts[2].split(QLatin1Char('x'));
            if (wh.size() == 2)
                page.size = QSize(wh[0].toInt(), wh[1].toInt());
        }
        pages.append(page);
    }
    return pages;
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Renders one page in one mode; false when it could not be loaded or saved.
bool render(QQmlEngine& engine, const Page& page, const QString& mode, const QDir& out, int settleMs)
{
    ThemeController* theme = ThemeController::of(&engine);
    if (!theme) {
        std::fprintf(stderr, "no Theme singleton\n");
        return false;
    }
    theme->setMode(mode);

    QQmlComponent windowComponent(&engine, QUrl(QStringLiteral("qrc:/Solvendara/ui/theme/ThemedWindow.qml")));
    std::unique_ptr<QObject> windowObject(windowComponent.create());
    auto* window = qobject_cast<QQuickWindow*>(windowObject.get());
    if (!window) {
        std::fprintf(stderr, "%s: no window: %s\n", qPrintable(page.name), qPrintable(windowComponent.errorString()));
        return false;
    }
    window->setTitle(page.name);
    window->resize(page.size);

    QQmlComponent pageComponent(&engine, page.source);
    std::unique_ptr<QObject> pageObject(pageComponent.create());
    auto* item = qobject_cast<QQuickItem*>(pageObject.get());
    if (!item) {
        std::fprintf(stderr, "%s: the page did not load: %s\n", qPrintable(page.name), qPrintable(pageComponent.errorString()));
        return false;
    }
    item->setParentItem(window->contentItem());
    item->setSize(page.size);

    window->show();
    // A page that waits for an answer (a sign-in, a server) says so with `ready`.
    if (item->metaObject()->indexOfProperty("ready") >= 0) {
        QElapsedTimer waited;
        waited.start();
        while (!item->property("ready").toBool() && waited.elapsed() < kReadyTimeoutMs)
            wait(50);
        if (!item->property("ready").toBool()) {
            std::fprintf(stderr, "%s: not ready after %d ms\n", qPrintable(page.name), kReadyTimeoutMs);
            return false;
        }
    }
    // The theme's blend and the page's entrances have settled by then.
    wait(std::max(settleMs, ThemeController::kChangeDurationMs + 100));
    const QImage image = window->grabWindow();
    const QString path = out.filePath(page.name + QLatin1Char('-') + mode + QStringLiteral(".png"));
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "%s: could not save %s\n", qPrintable(page.name), qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    pageObject.reset();
    window->close();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    g_previous = qInstallMessageHandler(messageHandler);
    // The threaded render loop steps animations by frames, which a slow software GL makes
    // late; the basic loop steps them by the clock, so "settled" means the same everywhere.
    if (!qEnvironmentVariableIsSet("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "basic");
    QApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    if (!AppFonts::load())
        return 1;

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder of the pictures."), QStringLiteral("dir"), QStringLiteral("screenshots")});
    parser.addOption({QStringLiteral("only"), QStringLiteral("Render only this page."), QStringLiteral("name")});
    parser.addOption({QStringLiteral("settle"), QStringLiteral("Milliseconds to wait before a picture."), QStringLiteral("ms"), QStringLiteral("1500")});
    parser.process(app);

    QDir out(parser.value(QStringLiteral("out")));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(out.path()));
        return 1;
    }

    QQmlEngine engine;
    // As the application's engine: Qt's own QML (its file dialog) comes in the style's variant.
    new QQmlFileSelector(&engine, &engine);
    engine.addImportPath(QStringLiteral("qrc:/"));
    QmlTestKit::attach(&engine);
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [](const QList<QQmlError>& warnings) {
        g_warnings += int(warnings.size());
    });

    const QList<Page> pages = readPages();
    const QString only = parser.value(QStringLiteral("only"));
    bool ok = !pages.isEmpty();
    int rendered = 0;
    for (const Page& page : pages) {
        if (!only.isEmpty() && page.name != only)
            continue;
        for (const QString& mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
            ok = render(engine, page, mode, out, parser.value(QStringLiteral("settle")).toInt()) && ok;
            ++rendered;
        }
    }
    if (rendered == 0)
        ok = false;
    if (g_warnings > 0)
        std::fprintf(stderr, "FAIL: %d QML warning(s)\n", g_warnings);
    std::printf("%d pictures in %s\n", rendered, qPrintable(QDir::cleanPath(out.absolutePath())));
    return ok && g_warnings == 0 ? 0 : 1;
}
