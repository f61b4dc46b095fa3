// The openers over a scope signed in to the demo church: each asks the window for its sheet
// with its form, and gives true only after a save.
#include "ui/features/shared/quick_forms/quick_form_sheets.h"

#include "ui/app/app_scope.h"
#include "ui/app/contexts/shared_contexts.h"
#include "ui/widgets/toaster.h"
#include "ui/features/shared/quick_forms/attendance_form_view_model.h"
#include "ui/features/shared/quick_forms/campaign_form_view_model.h"
#include "ui/features/shared/quick_forms/group_form_view_model.h"
#include "ui/features/shared/quick_forms/group_member_form_view_model.h"
#include "ui/features/shared/quick_forms/pledge_edit_form_view_model.h"
#include "ui/features/shared/quick_forms/pledge_form_view_model.h"

#include "support/fixed_clock.h"
#include "support/memory_secure_store.h"
#include "support/memory_settings_store.h"
#include "support/run_task.h"
#include "support/sheet_answers.h"
#include "support/temp_dir.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// Opens each quick form sheet through its opener, with SheetAnswers standing in for the window
// that would show it. An opener's task starts on the call, leaves its form in the waiting sheet's
// properties, and ends once the test answers that sheet. A dismissal gives no value and a save
// gives true. The scope has to finish restoring its sign-in before the demo sign-in, and the
// answers object, built over the scope's sheets, has to go before the scope.
class QuickFormSheetsTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        scope = std::make_unique<AppScope>(AppScopeOptions{.settingsStore = std::make_shared<MemorySettingsStore>(),
                                                           .secureStore = std::make_shared<MemorySecureStore>(),
                                                           .databases = std::make_shared<LocalDatabaseRegistry>(path(QStringLiteral("data")), PresetChurches{}),
                                                           .clock = std::make_shared<FixedClock>(2026, 3, 10, 9, 30),
                                                           .demoWait = std::chrono::milliseconds(0)});
        AuthController& auth = scope->authControllerProvider();
        // The start-up restore sets the auth state too, so the demo sign-in waits until it has
        // ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !std::holds_alternative<AuthRestoring>(auth.state()); }, 10000));
        runTask(auth.signInDemo());
        answers = std::make_unique<SheetAnswers>(scope->sheetsProvider());
    }

    void TearDown() override
    {
        // The wait runs the event loop between the two resets, so queued calls and deferred
        // deletions are handled while the scope still exists.
        answers.reset();
        QTest::qWait(20);
        scope.reset();
    }

    // The forms' context over the scope, as the application makes it.
    FormContext forms() { return formContextOf(*scope); }

    // The form the waiting sheet was asked with.
    template <typename Form>
    Form* waitingForm()
    {
        // Gives null when no sheet waits or the last one is already gone. The cast below also
        // gives null for a form of another type, so callers assert on the result.
        if (answers->waiting.isEmpty() || !answers->waiting.last())
            return nullptr;
        return qobject_cast<Form*>(answers->waiting.last()->properties().value(QStringLiteral("form")).value<QObject*>());
    }

    std::unique_ptr<AppScope> scope;
    std::unique_ptr<SheetAnswers> answers;
};

TEST_F(QuickFormSheetsTest, EachOpenerAsksForItsSheetWithItsForm)
{
    const ChurchGroup group = runTask(scope->repository()->groups()).first();
    const ChurchService service = runTask(scope->repository()->services()).first();
    const QList<Campaign> campaigns = runTask(scope->repository()->campaigns());
    // Made by hand, since this form is opened but never submitted. Its 500 is what the last case
    // looks for as the amount text "500".
    const Pledge pledge{.id = 1000, .number = QStringLiteral("PLG/2026/001000"), .campaign = campaigns.first().name, .pledged = 500};
    struct Case {
        const char* sheet;
        std::function<QCoro::Task<std::optional<bool>>()> open;
        // Takes a plain QObject so that one table can hold forms of different types; each case
        // does its own cast.
        std::function<bool(QObject*)> isItsForm;
    };
    // Tests for null before the check runs, so a form of the wrong type fails the expectation
    // instead of being dereferenced.
    const auto is = [](auto* form, auto check) { return form != nullptr && check(*form); };
    // The lambdas capture the locals above by reference, so the table must not be used outside
    // this test. Sheets that serve both new and existing records appear twice, told apart by
    // editing().
    const Case cases[] = {
        {"GroupSheet.qml", [&] { return showNewGroupSheet(forms()); },
         [&](QObject* o) { return is(qobject_cast<GroupFormViewModel*>(o), [](const GroupFormViewModel& f) { return !f.editing(); }); }},
        {"GroupSheet.qml", [&] { return showNewGroupSheet(forms(), group); },
         [&](QObject* o) { return is(qobject_cast<GroupFormViewModel*>(o), [](const GroupFormViewModel& f) { return f.editing(); }); }},
        {"AttendanceSheet.qml", [&] { return showRecordAttendanceSheet(forms()); },
         [&](QObject* o) { return is(qobject_cast<AttendanceFormViewModel*>(o), [](const AttendanceFormViewModel& f) { return !f.editing(); }); }},
        {"AttendanceSheet.qml", [&] { return showRecordAttendanceSheet(forms(), service); },
         [&](QObject* o) { return is(qobject_cast<AttendanceFormViewModel*>(o), [](const AttendanceFormViewModel& f) { return f.editing(); }); }},
        {"AddGroupMemberSheet.qml", [&] { return showAddGroupMemberSheet(forms(), group); },
         [&](QObject* o) { return qobject_cast<GroupMemberFormViewModel*>(o) != nullptr; }},
        {"CampaignSheet.qml", [&] { return showNewCampaignSheet(forms()); },
         [&](QObject* o) { return is(qobject_cast<CampaignFormViewModel*>(o), [](const CampaignFormViewModel& f) { return !f.editing(); }); }},
        {"CampaignSheet.qml", [&] { return showNewCampaignSheet(forms(), campaigns.first()); },
         [&](QObject* o) { return is(qobject_cast<CampaignFormViewModel*>(o), [](const CampaignFormViewModel& f) { return f.editing(); }); }},
        {"PledgeSheet.qml", [&] { return showNewPledgeSheet(forms(), campaigns); },
         [&](QObject* o) { return is(qobject_cast<PledgeFormViewModel*>(o), [&](const PledgeFormViewModel& f) { return f.campaignChoices().size() == campaigns.size(); }); }},
        {"EditPledgeSheet.qml", [&] { return showEditPledgeSheet(forms(), pledge); },
         [&](QObject* o) { return is(qobject_cast<PledgeEditFormViewModel*>(o), [](const PledgeEditFormViewModel& f) { return f.amount() == QStringLiteral("500"); }); }},
    };
    for (const Case& c : cases) {
        // Each case runs twice: an invalid QVariant stands for a dismissal and must give nullopt,
        // while true stands for a save and must give true.
        for (const QVariant& answer : {QVariant(), QVariant(true)}) {
            SCOPED_TRACE(std::string(c.sheet) + (answer.isValid() ? " saved" : " dismissed"));
            // A QCoro task runs at once up to its first suspension, so the sheet has been asked
            // for by the time this call returns, and the next line can check for it without
            // waiting.
            QCoro::Task<std::optional<bool>> task = c.open();
            ASSERT_FALSE(answers->asked.isEmpty());
            EXPECT_EQ(answers->asked.last(), QUrl(QStringLiteral("qrc:/Solvendara/ui/features/shared/quick_forms/") + QLatin1String(c.sheet)));
            // The QPointer turns null when the form is deleted, which is how the last check of the
            // loop sees that the form was let go.
            QPointer<QObject> form = answers->waiting.last()->properties().value(QStringLiteral("form")).value<QObject*>();
            // Has to come before the answer, since the form does not outlast its sheet.
            EXPECT_TRUE(c.isItsForm(form));
            ASSERT_TRUE(answers->answer(answer));
            const std::optional<bool> result = runTask(std::move(task));
            EXPECT_EQ(result, answer.isValid() ? std::optional<bool>(true) : std::nullopt);
            // Ending the task is not enough: one turn of the event loop lets deferred deletions
            // run before the form is checked.
            QTest::qWait(0);
            EXPECT_TRUE(form.isNull());  // let go once the sheet has closed
        }
    }
}

TEST_F(QuickFormSheetsTest, ASaveGoesToTheScopesRepositoryAndBumpsItsVersion)
{
    // Taken before the sheet opens, so the later + 1 shows that the whole flow raised the version
    // once.
    const int before = scope->dataVersionProvider().state();
    QCoro::Task<std::optional<bool>> task = showNewGroupSheet(forms());
    GroupFormViewModel* form = waitingForm<GroupFormViewModel>();
    ASSERT_TRUE(form);
    // The type choices come from the code lists, so first() further down needs them loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->lookupsReady(); }, 5000));
    // As the sheet does: a save closes it with true.
    QObject::connect(form, &FormShellViewModel::saved, [this] { answers->answer(true); });
    form->setName(QStringLiteral("Ushers"));
    form->chooseType(form->typeChoices().first().toMap().value(QStringLiteral("key")));
    form->submit();
    // The chain is submit, the write, saved, answer(true), and then the end of the opener's task,
    // so this waits for all of it.
    EXPECT_EQ(runTask(std::move(task)), std::optional<bool>(true));
    EXPECT_EQ(scope->dataVersionProvider().state(), before + 1);
    EXPECT_EQ(scope->toasterProvider().message(), QStringLiteral("Group created"));
    bool found = false;
    // The name was typed as "Ushers" and is looked for as "USHERS": the saved name is in capitals.
    for (const ChurchGroup& g : runTask(scope->repository()->groups()))
        found = found || g.name == QStringLiteral("USHERS");
    EXPECT_TRUE(found);
}

TEST_F(QuickFormSheetsTest, WithoutAWindowNothingOpens)
{
    FormContext withoutWindow = forms();
    // Only this copy of the context loses its sheets; the scope keeps its own, so the last check
    // can still show that nothing was asked of it.
    withoutWindow.sheets = nullptr;
    EXPECT_EQ(runTask(showNewGroupSheet(withoutWindow)), std::nullopt);
    // An empty pledge will do, because no sheet is asked for.
    EXPECT_EQ(runTask(showEditPledgeSheet(withoutWindow, Pledge{})), std::nullopt);
    EXPECT_TRUE(answers->asked.isEmpty());
}
