#include "ui/features/giving/contribution_detail_view_model.h"
#include "ui/features/giving/contribution_form_view_model.h"

#include "ui/widgets/dialogs.h"

#include "giving_fixture.h"

#include <functional>
#include <memory>
#include <utility>

namespace {

// A screen and the write it started, up to its first wait.
struct GiftRun {
    std::unique_ptr<QObject> screen;
    QCoro::Task<void> run;
};

class GivingScreensGoneTest : public GivingTest {
protected:
    ContributionSummary firstDraft()
    {
        const Paged<ContributionSummary> page = runTask(repository()->contributions(std::nullopt, 0, ContributionStatusKind::draft, 30));
        EXPECT_FALSE(page.items.isEmpty());
        return page.items.isEmpty() ? ContributionSummary() : page.items.first();
    }

    std::unique_ptr<ContributionDetailViewModel> detail(qint64 id)
    {
        auto vm = std::make_unique<ContributionDetailViewModel>(giving());
        vm->setContributionId(id);
        settle(scope->contributionDetailProvider(id));
        return vm;
    }

    int count(const QString& status)
    {
        return runTask(repository()->contributions(std::nullopt, 0, status, 1)).total;
    }
};

// The demo church answers on a later turn of the loop, so each screen is deleted while its write
// waits. AddressSanitizer reports any use of the freed screen; the write is done all the same,
// and what only the screen does next (its toast, leaving its page) does not happen.
TEST_F(GivingScreensGoneTest, AScreenDeletedWhileItsWriteIsOnItsWayIsNotTouched)
{
    const struct {
        const char* what;
        std::function<GiftRun()> start;
        QString status;  // the gifts of this status grow or shrink by one
        int change;
    } cases[] = {
        {"a new gift's save",
         [&] {
             auto form = std::make_unique<ContributionFormViewModel>(giving());
             form->open(0, QString());
             EXPECT_TRUE(QTest::qWaitFor([&] { return form->state() != ContributionFormViewModel::State::Loading; }, 5000));
             form->setGiverKind(ContributionFormViewModel::GiverKind::Anonymous);
             form->chooseMethod(1);
             form->setLineAmount(form->lineDrafts()[0].key, QStringLiteral("1,000"));
             QCoro::Task<void> run = form->runSave();
             return GiftRun{std::move(form), std::move(run)};
         },
         ContributionStatusKind::posted, 1},
        {"a draft's post",
         [&] {
             auto vm = detail(firstDraft().id);
             QCoro::Task<void> run = vm->runPost();
             return GiftRun{std::move(vm), std::move(run)};
         },
         ContributionStatusKind::draft, -1},
        {"a draft's delete",
         [&] {
             auto vm = detail(firstDraft().id);
             Dialogs& dialogs = scope->dialogsProvider();
             QCoro::Task<void> run = [](QCoro::Task<bool> task) -> QCoro::Task<void> { co_await std::move(task); }(vm->runRemove());
             EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.current() != nullptr; }, 2000));
             if (dialogs.current())
                 dialogs.current()->answer(true);
             return GiftRun{std::move(vm), std::move(run)};
         },
         ContributionStatusKind::draft, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = count(c.status);
        const QString location = scope->routerProvider().location();
        GiftRun started = c.start();
        const int toasts = toaster().serial();
        started.screen.reset();
        runTask(std::move(started.run));
        EXPECT_EQ(count(c.status), before + c.change);
        EXPECT_EQ(toaster().serial(), toasts);
        EXPECT_EQ(scope->routerProvider().location(), location);
    }
    spin(50);  // the refreshed lists finish their reads before the scope goes
}

}  // namespace
