#pragma once
// The quick forms over the demo church (no wait), with a DataVersion, a toaster and a
// member picker of the test's own.
#include "core/platform/haptics.h"
#include "core/utils/fmt.h"
#include "ui/widgets/toaster.h"
#include "data/providers/data_version.h"
#include "data/repositories/demo/demo_church_repository.h"
#include "ui/features/shared/quick_forms/form_shell_view_model.h"
#include "ui/features/shared/quick_forms/quick_form_values.h"

#include "ui/features/shared/quick_forms/recording_repository.h"
#include "support/fixed_clock.h"
#include "support/run_task.h"
#include "support/qt_printers.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <ostream>


class QuickFormTest : public ::testing::Test {
protected:
    void SetUp() override { Haptics::resetCounts(); }

    FormContext context()
    {
        FormContext c;
        c.repository = [repo = repo] { return std::static_pointer_cast<ChurchRepository>(repo); };
        c.lookups = lookups.get();
        c.dataVersion = &version;
        c.toaster = &toaster;
        c.clock = clock;
        c.pickMember = [this] { return nextPick(); };
        return c;
    }

    // A form of that kind, once the code lists have loaded.
    template <typename Form, typename... Args>
    std::unique_ptr<Form> form(Args&&... args)
    {
        auto f = std::make_unique<Form>(context(), std::forward<Args>(args)...);
        EXPECT_TRUE(QTest::qWaitFor([&] { return f->lookupsReady(); }, 5000));
        return f;
    }

    // Presses the submit button and waits for the save to end.
    void submit(FormShellViewModel& form)
    {
        form.submit();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.busy(); }, 5000));
    }

    MemberSummary someMember(int index = 0)
    {
        const auto page = runTask(repo->members(QStringLiteral("all"), std::nullopt, 10));
        return page.items.at(index);
    }

    // The lookups the demo church has, with `edit` applied.
    void setLookups(std::function<void(Lookups&)> edit)
    {
        lookups = std::make_unique<AsyncProvider<Lookups>>(Lifetime::kept, [repo = repo, edit]() { return edited(repo, edit); });
    }

    int toasts() const { return toaster.serial(); }

    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(2026, 3, 10, 9, 30);
    std::shared_ptr<RecordingRepository> repo =
        std::make_shared<RecordingRepository>(std::make_shared<DemoChurchRepository>(clock, std::chrono::milliseconds(0)));
    std::unique_ptr<AsyncProvider<Lookups>> lookups =
        std::make_unique<AsyncProvider<Lookups>>(Lifetime::kept, [repo = repo] { return repo->lookups(); });
    DataVersion version;
    Toaster toaster;
    // What the member picker answers, in turn; none when it runs out (a dismissal).
    std::deque<std::optional<MemberSummary>> picks;

private:
    QCoro::Task<std::optional<MemberSummary>> nextPick()
    {
        std::optional<MemberSummary> answer;
        if (!picks.empty()) {
            answer = picks.front();
            picks.pop_front();
        }
        co_return answer;
    }

    static QCoro::Task<Lookups> edited(std::shared_ptr<RecordingRepository> repo, std::function<void(Lookups&)> edit)
    {
        Lookups l = co_await repo->lookups();
        edit(l);
        co_return l;
    }
};
