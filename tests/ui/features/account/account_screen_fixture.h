#pragma once
// The account screens' view models over the test church server: a sign-in controller with
// church files in a temporary directory, the public account calls, the server's options,
// and a navigation that records what the screens ask for.
#include "data/auth/auth_fixture.h"

#include "core/platform/haptics.h"
#include "core/platform/sign_in_autofill.h"
#include "data/account_api/account_api_choice.h"
#include "ui/features/shared/account/account_context.h"
#include "ui/features/auth/google_auth.h"
#include "ui/features/auth/sign_in_options.h"

#include <QCoro/QCoroTimer>

#include <QList>
#include <QPair>
#include <QVariantMap>

#include <memory>

// Pages are "closed" at once unless the test holds them open; then closePages() ends them.
class RecordingNavigation {
public:

    QList<QPair<QString, QVariantMap>> opened;
    QStringList pushed;
    QList<QPair<QString, int>> toasts;
    int backs = 0;
    int closedAboveFirst = 0;
    int tourReplays = 0;
    bool holdPages = false;

    AccountNavigation navigation()
    {
        AccountNavigation nav;
        nav.open = [this](QString page, QVariantMap properties) {
            opened.append({page, properties});
            return waitForClose(this, m_closings);
        };
        nav.back = [this] { ++backs; };
        nav.closeAboveFirst = [this] { ++closedAboveFirst; };
        nav.push = [this](QString location) { pushed.append(location); };
        nav.toast = [this](QString text, int ms) { toasts.append({text, ms}); };
        nav.replayTour = [this] { ++tourReplays; };
        return nav;
    }

    // Ends every page held open (within a few milliseconds).
    void closePages() { ++m_closings; }

private:
    static QCoro::Task<void> waitForClose(RecordingNavigation* self, int closing)
    {
        while (self->holdPages && self->m_closings == closing)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }

    int m_closings = 0;
};

// A platform that has Google sign-in and answers with the token the test chose.
class FakeGoogleSignIn final : public GoogleSignInPlatform {
public:
    std::optional<QString> token;
    QStringList askedFor;

    bool supportsAuthentication() const override { return true; }
    QCoro::Task<std::optional<QString>> authenticate(QString clientId) override
    {
        askedFor.append(clientId);
        co_return token;
    }
};

class AccountScreenTest : public AuthTest {
protected:
    void SetUp() override
    {
        AuthTest::SetUp();
        Haptics::resetCounts();
        SignInAutofill::resetCounts();
    }

    void TearDown() override
    {
        options.reset();
        AuthTest::TearDown();
    }

    // The controller restored, and a context on it; options load from the server.
    AccountContext context()
    {
        if (!controller)
            start();
        if (!options)
            options = std::make_unique<SignInOptions>(publicAccountApi(settings->state()));
        AccountContext c;
        c.auth = controller.get();
        c.settings = settings.get();
        c.publicApi = publicAccountApi(settings->state());
        c.options = options.get();
        c.clock = clock;
        c.google = google;
        c.navigation = nav.navigation();
        return c;
    }

    TestAccountFlows& flows() { return server.state<TestAccountFlows>(); }
    Json lastBody(const QString& path) const
    {
        const QList<TestRequest> requests = server.requestsTo("POST", path);
        return requests.isEmpty() ? Json() : requests.last().json();
    }
    int posts(const QString& path) const { return server.requestsTo("POST", path).size(); }

    bool signedIn() const { return std::holds_alternative<SignedIn>(state()); }

    // Waits until `done` holds, or fails the test after 10 s.
    template <class F>
    void waitFor(F done)
    {
        EXPECT_TRUE(QTest::qWaitFor(done, 10000));
    }

    RecordingNavigation nav;
    std::shared_ptr<FakeGoogleSignIn> google = std::make_shared<FakeGoogleSignIn>();
    std::unique_ptr<SignInOptions> options;
};
