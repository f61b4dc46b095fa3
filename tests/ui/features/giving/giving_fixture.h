#pragma once
// A composition root over the demo church (no answer wait, a fixed day) for the giving
// screens' view models, with the window's sheets answered by the test.
#include "ui/app/app_scope.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/toaster.h"
#include "ui/app/contexts/giving_contexts.h"

#include "support/fixed_clock.h"
#include "support/memory_secure_store.h"
#include "support/memory_settings_store.h"
#include "support/run_task.h"
#include "support/sheet_answers.h"
#include "support/temp_dir.h"
#include "support/test_scope.h"
#include "support/qt_printers.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>


class GivingTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        scope = openTestScope({.settingsStore = settings,
                               .secureStore = secure,
                               .databases = std::make_shared<LocalDatabaseRegistry>(path(QStringLiteral("data")), PresetChurches{}),
                               .clock = clock,
                               .serverUrl = QStringLiteral("http://127.0.0.1:9")});
        runTask(scope->authControllerProvider().signInDemo());
        answers = std::make_unique<SheetAnswers>(scope->sheetsProvider());
    }

    void TearDown() override
    {
        QTest::qWait(10);
        answers.reset();
        otherUsers.clear();
        scope.reset();
    }

    // The signed-in demo user, or one whose rights a test changed.
    GivingContext giving() { return givingContextOf(*scope); }
    GivingContext givingAs(Me me)
    {
        GivingContext out = givingContextOf(*scope);
        otherUsers.push_back(std::make_unique<Provider<std::optional<Me>>>([me] { return std::optional<Me>(me); }));
        out.me = otherUsers.back().get();
        return out;
    }
    Me demoMe() { return *scope->meProvider().read(); }

    std::shared_ptr<ChurchRepository> repository() { return scope->repository(); }

    // Waits until the provider has settled.
    template <typename P>
    void settle(P& provider)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !provider.state().isLoading(); }, 10000));
    }
    void spin(int ms = 5) { QTest::qWait(ms); }

    Toaster& toaster() { return scope->toasterProvider(); }

    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(2026, 12, 16, 10, 0);
    std::shared_ptr<MemorySettingsStore> settings = std::make_shared<MemorySettingsStore>();
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<AppScope> scope;
    std::unique_ptr<SheetAnswers> answers;
    // The users of givingAs, kept until the test ends.
    std::vector<std::unique_ptr<Provider<std::optional<Me>>>> otherUsers;
};
