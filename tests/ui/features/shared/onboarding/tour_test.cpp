#include "ui/features/shared/onboarding/app_tour.h"
#include "ui/features/shared/onboarding/tour_launcher.h"
#include "ui/features/shared/onboarding/tour_step.h"

#include "core/platform/haptics.h"
#include "support/temp_dir.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QVariantList stepsOf(int count)
{
    QVariantList out;
    for (int i = 0; i < count; ++i)
        out.append(QVariantMap{{"title", QString("Step %1").arg(i + 1)}, {"index", i}, {"count", count}});
    return out;
}

class TourTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        store = std::make_shared<QSettingsStore>(path("settings.ini"));
    }
    std::unique_ptr<AppTour> tourFor(std::optional<QString>* user)
    {
        return std::make_unique<AppTour>(store, [user] { return *user; });
    }

    std::shared_ptr<QSettingsStore> store;
};

}  // namespace

TEST(TourStep, RectIsTheStepsSliceOfTheTarget)
{
    const QRectF bar(0, 700, 900, 72);
    const auto sliceOf = [&](int index, int count) { return TourStep{{}, {}, {}, index, count}.rect(bar); };
    EXPECT_EQ(sliceOf(1, 3), QRectF(304, 704, 292, 64));  // the middle third, less 4 on every side
    EXPECT_EQ(sliceOf(0, 5), QRectF(4, 704, 172, 64));
    EXPECT_EQ(sliceOf(4, 5), QRectF(724, 704, 172, 64));
    EXPECT_EQ(TourStep{}.rect(QRectF(10, 20, 100, 50)), QRectF(14, 24, 92, 42));

    EXPECT_EQ(TourStep{}.rect(std::nullopt), std::nullopt);                 // no target on screen
    EXPECT_EQ(TourStep{}.rect(QRectF(0, 0, 0, 72)), std::nullopt);          // no size yet
    EXPECT_EQ(TourStep{}.rect(QRectF(0, 0, 900, 0)), std::nullopt);
    EXPECT_EQ(TourStep{}.rect(QRectF(0, 0, 80, 700)), std::nullopt);        // a rail: taller than wide
    EXPECT_NE(TourStep{}.rect(QRectF(0, 0, 72, 72)), std::nullopt);         // square still counts
}

TEST(TourLayout, CardPlace)
{
    const QSizeF window(800, 1000);
    // No hole: at 30% of the height, 440 wide, centred between the insets.
    EXPECT_EQ(TourLayout::cardRect(std::nullopt, window, 200), QRectF(180, 300, 440, 200));
    // A hole at the bottom: the card's bottom 14 above it.
    const QRectF low(100, 900, 200, 60);
    EXPECT_FALSE(TourLayout::cardBelow(low, 1000));
    EXPECT_EQ(TourLayout::cardRect(low, window, 200), QRectF(180, 900 - 14 - 200, 440, 200));
    // A hole whose centre is above 55% of the height: the card 14 under it.
    const QRectF high(100, 500, 200, 40);  // centre 520 < 550
    EXPECT_TRUE(TourLayout::cardBelow(high, 1000));
    EXPECT_EQ(TourLayout::cardRect(high, window, 200), QRectF(180, 554, 440, 200));
    EXPECT_FALSE(TourLayout::cardBelow(QRectF(0, 530, 10, 40), 1000));  // centre exactly at 55%
    // A narrow window: the card takes the width between the insets.
    EXPECT_EQ(TourLayout::cardRect(std::nullopt, QSizeF(360, 640), 100), QRectF(16, 192, 328, 100));
}

TEST(TourLayout, BackdropLeavesARoundedHoleClear)
{
    EXPECT_EQ(TourLayout::backdropPath(QSizeF(800, 600), std::nullopt), "M0 0 H800.00 V600.00 H0 Z");
    EXPECT_EQ(TourLayout::backdropPath(QSizeF(800, 600), QRectF(100, 500, 200, 64)),
              "M0 0 H800.00 V600.00 H0 Z M126.00 500.00 H274.00 A26.00 26.00 0 0 1 300.00 526.00 V538.00"
              " A26.00 26.00 0 0 1 274.00 564.00 H126.00 A26.00 26.00 0 0 1 100.00 538.00 V526.00"
              " A26.00 26.00 0 0 1 126.00 500.00 Z");
    // A hole lower than twice the radius gets round ends instead.
    EXPECT_TRUE(TourLayout::backdropPath(QSizeF(800, 600), QRectF(0, 0, 100, 20)).contains("A10.00 10.00"));
}

TEST_F(TourTest, ShowOnceUnlessForced)
{
    std::optional<QString> user = QStringLiteral("Ann@Church.org");
    auto tour = tourFor(&user);
    EXPECT_EQ(tour->key(), "tour_done:ann@church.org");
    EXPECT_FALSE(tour->done());

    tour->show({});  // no steps: nothing, and no flag set
    EXPECT_FALSE(tour->showing());

    tour->show(stepsOf(3));
    EXPECT_TRUE(tour->showing());
    EXPECT_EQ(tour->steps().size(), 3);
    tour->show(stepsOf(2), true);  // a second tour never stacks on a visible one
    EXPECT_EQ(tour->steps().size(), 3);

    Haptics::resetCounts();
    tour->next();
    tour->next();
    EXPECT_EQ(tour->stepIndex(), 2);
    EXPECT_TRUE(tour->showing());
    tour->next();  // "Done"
    EXPECT_FALSE(tour->showing());
    EXPECT_EQ(Haptics::count(Haptics::Kind::selectionClick), 3);
    EXPECT_TRUE(tour->done());

    tour->show(stepsOf(3));
    EXPECT_FALSE(tour->showing());
    tour->show(stepsOf(3), true);
    EXPECT_TRUE(tour->showing());
    wait(10);  // the flag's write finishes on the event loop
}

TEST_F(TourTest, SkipMarksDoneForTheUserItWasShownTo)
{
    std::optional<QString> user = QStringLiteral("ann");
    auto tour = tourFor(&user);
    tour->show(stepsOf(3));
    user = QStringLiteral("bob");  // the key is taken when the tour is shown
    tour->finish();
    EXPECT_FALSE(tour->showing());
    EXPECT_FALSE(tour->done());
    user = QStringLiteral("Ann");  // names differing only in case share one flag
    EXPECT_TRUE(tour->done());
    EXPECT_EQ(store->flag("tour_done:ann"), true);

    // A second user on the same machine sees it again.
    user = QStringLiteral("carol");
    tour->show(stepsOf(1));
    EXPECT_TRUE(tour->showing());
    wait(10);
}

TEST_F(TourTest, ReplayUsesTheLastLaunchersStepsAndHoleFollowsTheSwitch)
{
    std::optional<QString> user = QStringLiteral("ann");
    auto tour = tourFor(&user);
    tour->replay();  // no launcher yet: nothing
    EXPECT_FALSE(tour->showing());

    tour->setLastSteps([] { return stepsOf(2); });
    tour->setLastSteps([] { return stepsOf(4); });
    QSignalSpy relayouts(tour.get(), &AppTour::relayoutRequested);
    tour->replay();
    ASSERT_TRUE(tour->showing());
    EXPECT_EQ(tour->steps().size(), 4);
    tour->replay();  // while visible: nothing
    EXPECT_EQ(tour->stepIndex(), 0);

    tour->next();
    EXPECT_EQ(relayouts.size(), 0);
    wait(AppTour::settleMs + 100);
    EXPECT_EQ(relayouts.size(), 1);

    tour->next();
    tour->finish();  // gone before the settle: no redraw
    wait(AppTour::settleMs + 100);
    EXPECT_EQ(relayouts.size(), 1);
    EXPECT_TRUE(tour->done());
}

TEST_F(TourTest, StepsDropTargetsThatAreGone)
{
    std::optional<QString> user = QStringLiteral("ann");
    auto tour = tourFor(&user);
    auto bar = std::make_unique<QObject>();
    QVariantList steps = stepsOf(1);
    QVariantMap step = steps[0].toMap();
    step.insert("target", QVariant::fromValue(bar.get()));
    tour->show({step});
    EXPECT_EQ(tour->steps()[0].toMap().value("target").value<QObject*>(), bar.get());
    QSignalSpy changed(tour.get(), &AppTour::stepsChanged);
    bar.reset();
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(tour->steps()[0].toMap().value("target").value<QObject*>(), nullptr);
}

TEST_F(TourTest, LauncherShowsAfterItsDelayOnlyWhileAliveAndSignedIn)
{
    std::optional<QString> user = QStringLiteral("ann");
    auto tour = tourFor(&user);
    {
        auto launcher = std::make_unique<TourLauncher>(tour.get(), [] { return stepsOf(3); });
        launcher->start();
        wait(TourLauncher::delayMs - 300);
        EXPECT_FALSE(tour->showing());
        launcher.reset();  // the shell went away
        wait(400);
        EXPECT_FALSE(tour->showing());
    }
    {
        TourLauncher launcher(tour.get(), [] { return stepsOf(3); });
        launcher.start();
        user.reset();  // signed out meanwhile
        wait(TourLauncher::delayMs + 100);
        EXPECT_FALSE(tour->showing());
    }
    user = QStringLiteral("ann");
    TourLauncher launcher(tour.get(), [] { return stepsOf(3); });
    launcher.start();
    wait(TourLauncher::delayMs + 100);
    EXPECT_TRUE(tour->showing());
    EXPECT_EQ(tour->steps().size(), 3);
}

TEST(AppTourGeometry, HoleAndCardFromQmlValues)
{
    AppTour tour;
    EXPECT_TRUE(tour.holeRect(QVariant(), 0, 3).isNull());
    EXPECT_TRUE(tour.holeRect(QVariant::fromValue(nullptr), 0, 3).isNull());
    EXPECT_EQ(tour.holeRect(QRectF(0, 700, 900, 72), 2, 3).toRectF(), QRectF(604, 704, 292, 64));
    EXPECT_EQ(tour.cardRect(QVariant(), 800, 1000, 200), QRectF(180, 300, 440, 200));
    EXPECT_FALSE(tour.hasUser());
    EXPECT_FALSE(tour.done());
    EXPECT_EQ(tour.key(), "tour_done:");
}
