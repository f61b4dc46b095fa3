#pragma once
// What the operator console and its tabs stand on, and the object that carries it to the page.
#include "data/models/accounts.h"
#include "data/providers/provider.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class AccountApi;
class AuthController;
class Toaster;

// The session's operator calls, who is signed in, the sign-out and the toasts. Everything
// outlives the view models made on it.
struct PlatformContext {
    // Holds none while signed out (or in a church's modes).
    Provider<std::shared_ptr<AccountApi>>* accountApi = nullptr;
    Provider<std::optional<Me>>* me = nullptr;
    AuthController* auth = nullptr;
    Toaster* toaster = nullptr;
};

// The console page's `context`, made by the application.
class PlatformContextHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application for the operator console")
public:
    explicit PlatformContextHolder(PlatformContext context, QObject* parent = nullptr) : QObject(parent), m_context(std::move(context)) {}
    const PlatformContext& context() const { return m_context; }

private:
    PlatformContext m_context;
};
