#pragma once
// What the sermon and document screens stand on, gathered once so a test can hand its own:
// the providers, the repository for writes, rights, toasts, the delete flow, the desktop
// and navigation; and the object that carries it to their pages.
#include "core/utils/clock.h"
#include "data/models/models.h"
#include "data/providers/async_provider.h"
#include "data/providers/sermon_document_providers.h"
#include "ui/features/shared/crud/desktop.h"
#include "ui/features/shared/crud/record_actions.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class Toaster;

struct ContentContext {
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

    bool isComplete() const { return providers && lookups && permissions && rights && repository && clock; }
    void toast(const QString& message, bool error = false) const;
};

// A sermon or document page's `context`, made by the application; the pages without a route
// (the document viewer) are handed the one of the page that opened them.
class ContentContextHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application for the sermon and document pages")
public:
    explicit ContentContextHolder(ContentContext context, QObject* parent = nullptr) : QObject(parent), m_context(std::move(context)) {}
    const ContentContext& context() const { return m_context; }

private:
    ContentContext m_context;
};
