#pragma once
// The root view as the application opens it: a QML engine given the scope's router, tour,
// root view state, window services and account screens, with Main.qml loaded. The program
// that calls it links the QML module's plugin in and imports it (Q_IMPORT_QML_PLUGIN).
#include <memory>

class AppScope;
class ErrorReporter;
class QQmlApplicationEngine;

// Loads the embedded fonts and the Material style first (both before the first engine).
// `reporter`, when given, hears the engine's warnings. Throws ApiException when the window
// could not be loaded.
std::unique_ptr<QQmlApplicationEngine> openMainWindow(AppScope& scope, ErrorReporter* reporter);
