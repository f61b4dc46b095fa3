#pragma once
// What the members screens (the register, a member's profile and the member form) stand on,
// and the object that carries it to their pages.
#include "core/utils/clock.h"
#include "core/utils/debouncer.h"
#include "data/models/models.h"
#include "data/providers/async_provider.h"
#include "data/providers/paged_controller.h"
#include "data/providers/provider.h"
#include "data/repositories/church_repository.h"
#include "ui/features/shared/content/content_context.h"
#include "ui/features/shared/crud/record_actions.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class Desktop;
class Router;
class Toaster;

// The register's list.
struct MemberListContext {
    MembersController* members = nullptr;
    RepositoryProvider* repository = nullptr;
    Provider<Permissions>* permissions = nullptr;
    QPointer<Router> router;
    DebouncerFactory debouncers;

    bool isComplete() const { return members != nullptr; }
};

// The form of a new or a changed member.
struct MemberFormContext {
    AsyncProvider<Lookups>* lookups = nullptr;
    std::function<AsyncProvider<MemberDetail>&(qint64 id)> detail;
    std::function<std::shared_ptr<ChurchRepository>()> repository;
    // Invalidated after a save.
    MembersController* members = nullptr;
    AsyncProvider<MainDashboard>* mainDashboard = nullptr;
    AsyncProvider<MembershipDashboard>* membershipDashboard = nullptr;
    QPointer<Toaster> toaster;
    QPointer<Router> router;
    std::shared_ptr<Clock> clock;  // no default: every maker passes the clock it runs on

    bool isComplete() const { return lookups && clock; }
};

// A member's profile.
struct MemberProfileContext {
    std::function<AsyncProvider<MemberDetail>&(qint64 id)> detail;
    Provider<Permissions>* permissions = nullptr;
    Provider<std::optional<Me>>* me = nullptr;
    QPointer<Router> router;
    Desktop* desktop = nullptr;
    DeleteFlow deleteFlow;
    // The repository of a delete, taken when it starts.
    std::function<std::shared_ptr<ChurchRepository>()> repository;
    // The chat links' address ("https://wa.me" unless the build names another).
    QString chatAddress;
    // Opens the pledge's edit sheet.
    std::function<void(Pledge)> editPledge;

    bool isComplete() const { return bool(detail); }
};

// The three screens' parts; everything outlives the view models made on it.
struct MembersContext {
    MemberListContext list;
    MemberFormContext form;
    MemberProfileContext profile;

    bool isComplete() const { return list.isComplete() && form.isComplete() && profile.isComplete(); }
};

// A members page's `context`, made by the application.
class MembersContextHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application for the members pages")
    // The profile's documents section stands on the documents' own context.
    Q_PROPERTY(ContentContextHolder* documents READ documents CONSTANT)
public:
    explicit MembersContextHolder(MembersContext context, ContentContextHolder* documents = nullptr, QObject* parent = nullptr)
        : QObject(parent), m_context(std::move(context)), m_documents(documents)
    {
    }
    const MembersContext& context() const { return m_context; }
    ContentContextHolder* documents() const { return m_documents; }

private:
    MembersContext m_context;
    QPointer<ContentContextHolder> m_documents;
};
