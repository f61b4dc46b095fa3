/*
 * Wires a ContentContext whose callbacks and pointers lead back into one kit, so a screen built on
 * it runs the real providers while its side effects end up in lists and counters a test can check.
 * Reads go through repositoryProvider to the counting repository; bumpDataVersion moves the
 * version that provider is tied to. Since the context borrows the kit's members, the kit has to
 * outlive every screen made from it.
 */
#pragma once
// The sermon and document screens' services over the demo church (no wait), counted by a
// CountingRepository: the providers, a user whose rights the test sets, a toaster that
// records, a delete flow whose confirmation the test answers, a recording desktop and
// recorded navigation. For tests of the UI layer.
#include "ui/widgets/toaster.h"
#include "data/providers/data_providers.h"
#include "data/providers/data_version.h"
#include "data/providers/sermon_document_providers.h"
#include "data/repositories/demo/demo_church_repository.h"
#include "ui/features/shared/member_picker/member_picker.h"
#include "ui/features/shared/content/content_context.h"

#include "support/counting_repository.h"
#include "support/fixed_clock.h"
#include "support/recording_desktop.h"
#include "support/run_task.h"
#include "support/sheet_answers.h"

#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Members are built in the order they are declared, and several initialisers use earlier ones, so
// reordering the fields can hand a constructor an object that isn't there yet.
struct ContentKit {
    ContentKit()
    {
        me.userName = QStringLiteral("clerk@grace.test");
        me.displayName = QStringLiteral("Grace Clerk");
        QObject::connect(&toaster, &Toaster::shown, [this](const QString& message, bool error) {
            // An error toast "Failed" is kept as "error: Failed", a plain one unchanged.
            toasts.append((error ? QStringLiteral("error: ") : QString()) + message);
        });
    }

    // Runs the event loop briefly while the members are still alive, so that work already queued
    // can finish before they are destroyed.
    ~ContentKit() { QTest::qWait(5); }

    // What the screens see; rights are read when asked, so set `me` first.
    ContentContext context()
    {
        ContentContext s;
        s.providers = &providers;
        s.lookups = &data.lookupsProvider;
        s.permissions = &permissions;
        s.rights = &rights;
        s.repository = [this] { return repositoryProvider.read(); };
        s.bumpDataVersion = [this] { version.bump(); };
        s.toaster = &toaster;
        s.deleteFlow = DeleteFlow{.confirm = [this](QString title, QString message) -> QCoro::Task<bool> {
                                      confirmations.append(title + QStringLiteral(" | ") + message);
                                      // Read when the flow asks for confirmation, so a test may
                                      // change the answer after context() was called.
                                      co_return bool(confirmAnswer);
                                  },
                                  .bumpDataVersion = [this] { version.bump(); },
                                  .toast = [this](const QString& message, bool error) { toaster.show(message, error); }};
        s.desktop = desktop;
        s.clock = clock;
        s.push = [this](const QString& location) { pushed.append(location); };
        s.pop = [this] { ++pops; };
        // Only the properties are kept; the page itself is dropped.
        s.pushPage = [this](const QVariant&, const QVariantMap& properties) { pages.append(properties); };
        s.openSheet = [this](QUrl file, QVariantMap properties) { return sheets.open(std::move(file), std::move(properties)); };
        // The picker's repository getter yields null here, so picking has no store behind it.
        s.pickMember = [this] { return ::pickMember(QPointer<Sheets>(&sheets), [] { return std::shared_ptr<ChurchRepository>(); }); };
        return s;
    }

    // Rights changed after the screen was made.
    void setRights(std::function<void(Me&)> change)
    {
        // `me` changes first, since the functions behind permissions and rights both read it when
        // they run.
        change(me);
        permissions.invalidate();
        rights.refresh();
    }

    void manager() { setRights([](Me& m) { m.permissions.canManageSermons = true; }); }

    // Lets the providers and their answers land.
    static void settle(int ms = 30) { QTest::qWait(ms); }

    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(2025, 3, 9, 10);
    std::shared_ptr<CountingRepository> repository =
        std::make_shared<CountingRepository>(std::make_shared<DemoChurchRepository>(clock, std::chrono::milliseconds(0)));
    DataVersion version;
    RepositoryProvider repositoryProvider{[this] {
        // The same object is handed out after every bump, so its counts run on across reloads.
        version.state();
        return std::shared_ptr<ChurchRepository>(repository);
    }};
    // The flag itself carries nothing: its initialiser makes the link before data and providers
    // are built on the provider.
    bool joined = [this] {
        repositoryProvider.dependsOn(&version, &DataVersion::stateChanged);
        return true;
    }();
    DataProviders data{repositoryProvider};
    SermonDocumentProviders providers{repositoryProvider, version};
    Me me;
    Provider<Permissions> permissions{[this] { return me.permissions; }};
    RecordRights rights{[this] { return std::optional<Me>(me); }};
    Toaster toaster;
    QStringList toasts;
    QStringList confirmations;
    bool confirmAnswer = true;
    std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
    QStringList pushed;
    int pops = 0;
    QList<QVariantMap> pages;
    Sheets sheets;
    SheetAnswers answers{sheets};
};

class ContentTest : public ::testing::Test, public ContentKit {};
