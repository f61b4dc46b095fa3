#pragma once
// What the users screen stands on, and the object that carries it to the page.
#include "data/models/models.h"
#include "data/providers/async_provider.h"
#include "data/providers/provider.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// The two lists, the rights and the user sheet. Everything outlives the view models made on it.
struct UsersContext {
    AsyncProvider<QList<AppUser>>* users = nullptr;
    AsyncProvider<QList<AppRole>>* roles = nullptr;
    Provider<Permissions>* permissions = nullptr;
    // Opens the user sheet over the role list (the account to change, or none for a new one).
    std::function<QCoro::Task<std::optional<bool>>(QList<AppRole> roles, std::optional<AppUser> user)> userSheet;

    bool isComplete() const { return users && roles && permissions; }
};

// A users page's `context`, made by the application.
class UsersContextHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application for the users page")
public:
    explicit UsersContextHolder(UsersContext context, QObject* parent = nullptr) : QObject(parent), m_context(std::move(context)) {}
    const UsersContext& context() const { return m_context; }

private:
    UsersContext m_context;
};
