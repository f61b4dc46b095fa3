/*
 * Sets up fonts and style, builds the QML engine, hands it the scope's objects, loads the root QML
 * file and returns the engine, which the caller then owns. The order matters: the warning watch
 * and the provided objects must be in place before the load, since QML may ask for its singletons
 * as soon as it runs.
 */
#include "ui/app/main_window.h"

#include "ui/app/app_scope.h"
#include "ui/app/closed_pages_release.h"
#include "ui/app/reporting_application.h"
#include "ui/app/tavrilon_app_state.h"
#include "core/error_reporter/error_reporter.h"
#include "core/network/api_exception.h"
#include "ui/theme/app_fonts.h"
#include "ui/engine/engine_instance.h"
#include "ui/features/shared/account/account_context_holder.h"
#include "ui/features/shared/onboarding/app_tour.h"
#include "ui/routing/router.h"

#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QUrl>

std::unique_ptr<QQmlApplicationEngine> openMainWindow(AppScope& scope, ErrorReporter* reporter)
{
    AppFonts::load();
    if (QQuickStyle::name() != QLatin1String("Material"))
        QQuickStyle::setStyle(QStringLiteral("Material"));
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    if (reporter)
        watchEngine(reporter, engine.get());
    EngineInstance<Router>::provide(engine.get(), &scope.routerProvider());
    EngineInstance<AppTour>::provide(engine.get(), &scope.appTourProvider());
    EngineInstance<TavrilonAppState>::provide(engine.get(), &scope.appStateProvider());
    scope.provideWindowTo(engine.get());
    engine->load(QUrl(QStringLiteral("qrc:/Solvendara/ui/app/qml/Main.qml")));
    // load() returns nothing, so an empty root list is the sign of failure; the throw also
    // destroys the engine.
    if (engine->rootObjects().isEmpty())
        throw ApiException(QStringLiteral("The main window could not be loaded."));
    if (auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().constFirst()))
        new ClosedPagesRelease(scope.routerProvider(), ClosedPagesRelease::releaseOf(window), ClosedPagesRelease::defaultDelayMs, window);
    return engine;
}
