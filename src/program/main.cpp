#include "ui/app/app_scope.h"
#include "ui/app/main_window.h"
#include "core/auth/keychain_secure_store.h"
#include "core/config/app_settings.h"
#include "core/error_reporter/error_reporter.h"
#include "core/utils/free_memory.h"
#include "core/utils/own_temp_dir.h"
#include "ui/app/reporting_application.h"
#include "ui/app/single_instance.h"
#include "core/network/api_exception.h"

#include <QLocale>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QWindow>
#include <QThreadPool>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>

// The screens are one static QML module; its plugin is linked in, not loaded from disk.
Q_IMPORT_QML_PLUGIN(SolvendaraPlugin)

namespace {

// A failure before the window shows has nobody to report it to: print it and tell the user.
int failedToStart(const std::exception_ptr& error)
{
    const QString text = QStringLiteral("Solvendara could not start: ") + describeError(error);
    std::fprintf(stderr, "%s\n", qPrintable(text));
    QMessageBox::critical(nullptr, QStringLiteral("Solvendara"), text);
    return 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    tuneAllocator();
    // Exceptions escaping an event handler go to the error reporter.
    ReportingApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Solvendara"));
    QApplication::setApplicationName(QStringLiteral("Solvendara"));
    // Dates, numbers and month names read the same on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // Once per user: a second start shows the window already open and ends, before it has
    // opened a church file, a setting or the session.
    const std::unique_ptr<SingleInstance> instance = SingleInstance::forThisUser();
    switch (instance->claim()) {
    case SingleInstance::Claim::first:
        break;
    case SingleInstance::Claim::shown:
        return 0;
    case SingleInstance::Claim::unanswered:
        QMessageBox::information(nullptr, QStringLiteral("Solvendara"), QStringLiteral("Solvendara is already open on this computer."));
        return 0;
    }

    // What an earlier run left in the temporary folder (a copy of the church file a crash
    // kept there) goes, off the window's thread; folders of a running copy stay.
    QThreadPool::globalInstance()->start([] { removeLeftTempDirs(); });

    ErrorReporter reporter;
    std::unique_ptr<AppScope> scope;
    std::unique_ptr<QQmlApplicationEngine> engine;
    try {
        auto store = std::make_shared<QSettingsStore>();
        reporter.install();
        // The services of the run over the opened settings store; the window's router hands
        // each page the context made from them. The stored session is restored once the loop runs.
        scope = std::make_unique<AppScope>(
            AppScopeOptions{.settingsStore = store, .secureStore = std::make_shared<KeychainSecureStore>(), .clock = Clock::system(), .reporter = &reporter});
        engine = openMainWindow(*scope, &reporter);
    } catch (...) {
        return failedToStart(std::current_exception());
    }

    QObject::connect(instance.get(), &SingleInstance::showRequested, &app, [&engine] {
        QWindow* window = engine ? qobject_cast<QWindow*>(engine->rootObjects().value(0)) : nullptr;
        if (!window)
            return;
        if (window->windowStates() & Qt::WindowMinimized)
            window->showNormal();
        else
            window->show();
        window->raise();
        window->requestActivate();
    });

    const int code = app.exec();
    engine.reset();  // the pages go before the objects they use
    return code;
}
