#pragma once
// What the sermon and document screens stand on, gathered once so a test can hand its own:
// the providers, the repository for writes, rights, toasts, the delete flow, the desktop
// and navigation. fromScope() takes them from the run's composition root.
#include "core/utils/clock.h"
#include "data/models/models.h"
#include "data/providers/async_provider.h"
#include "data/providers/sermon_document_providers.h"
#include "ui/features/shared/crud/desktop.h"
#include "ui/features/shared/crud/record_actions.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class Toaster;

struct ContentServices {
    SermonDocumentProviders* providers = nullptr;
    AsyncProvider<Lookups>* lookups = nullptr;
    Provider<Permissions>* permissions = nullptr;
    RecordRights* rights = nullptr;
    // The repository at the moment of a write.
    std::function<std::shared_ptr<ChurchRepository>()> repository;
    std::function<void()> bumpDataVersion;
    QPointer<Toaster> toaster;
    DeleteFlow deleteFlow;
    std::shared_ptr<Desktop> desktop;
    std::shared_ptr<Clock> clock;  // no default: every maker passes the clock it runs on
    std::function<void(const QString& location)> push;
    std::function<void()> pop;
    // A page without a route (the document viewer) over everything.
    std::function<void(const QVariant& component, const QVariantMap& properties)> pushPage;
    // A bottom sheet of this QML file with these properties; its result, null when dismissed.
    std::function<QCoro::Task<QVariant>(QUrl file, QVariantMap properties)> openSheet;
    // The member picker sheet; none when dismissed.
    std::function<QCoro::Task<std::optional<MemberSummary>>()> pickMember;

    bool isReady() const { return providers && lookups && permissions && rights && repository; }
    void toast(const QString& message, bool error = false) const;

    // The run's services, or an empty set outside a run (the QML tests).
    static ContentServices fromScope();
};
