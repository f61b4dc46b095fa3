/*
 * Exercises the document form on its own and inside the sheet that shows it. A test builds the
 * form from a context, lets pending work settle, sets fields as a user would, then awaits a save
 * or a member choice. Results are read from the model, from the recorded toasts, from the data
 * version and from the repository, which counts its calls and can be told to fail the next one.
 * The sheet tests look at what the sheet was handed, and then answer or dismiss it.
 */
#include "ui/features/documents/document_form_view_model.h"
#include "ui/features/documents/document_sheet.h"

#include "core/platform/haptics.h"

#include "support/content_test_fixture.h"
#include "support/qt_printers.h"

#include <QCoro/QCoroTimer>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <ostream>


namespace {

// Gives the tests a temporary folder for files to pick and short ways to build a settled form.
class DocumentFormTest : public ContentTest {
protected:
    // Resizing sets the exact length, so a file at or far beyond the size limit is quick to make.
    // The file is closed on return, before a form opens it.
    QString fileOf(const QString& name, qint64 size)
    {
        const QString p = tmp.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_TRUE(f.resize(size));  // sparse: nothing is written
        return p;
    }

    // Without arguments this is a plain upload; a document makes it an edit, and a member alone is
    // the call from a profile. Settling first keeps work begun by the constructor from landing in
    // the middle of a test.
    std::unique_ptr<DocumentFormViewModel> form(std::optional<ChurchDocument> document = std::nullopt, std::optional<MemberSummary> member = std::nullopt)
    {
        auto model = std::make_unique<DocumentFormViewModel>(context(), std::move(document), std::move(member));
        settle();
        return model;
    }

    // Relies on the fixture's data holding at least one document that belongs to a member.
    ChurchDocument memberDocument()
    {
        const QList<ChurchDocument> all = runTask(repository->documents(std::nullopt, std::nullopt, DocumentScope::members, std::nullopt));
        EXPECT_FALSE(all.isEmpty());
        return all.first();
    }

    // Keeps the order of the items, so a comparison with a list checks the order shown as well.
    static QStringList keys(const QVariantList& items)
    {
        QStringList out;
        for (const QVariant& v : items)
            out.append(v.toMap().value(QStringLiteral("key")).toString());
        return out;
    }

    QTemporaryDir tmp;
};

TEST_F(DocumentFormTest, TitleFromTheFileName)
{
    // Only the last suffix is cut, and a leading dot does not count as one: cutting ".env" there
    // would leave an empty title.
    EXPECT_EQ(titleFromFileName(QStringLiteral("minutes.2024.pdf")), QStringLiteral("minutes.2024"));
    EXPECT_EQ(titleFromFileName(QStringLiteral(".env")), QStringLiteral(".env"));
    EXPECT_EQ(titleFromFileName(QStringLiteral("README")), QStringLiteral("README"));

    auto model = form();
    model->pickFilePath(fileOf(QStringLiteral("minutes.2024.pdf"), 10));
    EXPECT_EQ(model->title(), QStringLiteral("minutes.2024"));
    EXPECT_EQ(model->fileLabel(), QStringLiteral("minutes.2024.pdf · 10 B"));

    // Typing has to come before the second pick; from then on a new file must no longer rename the
    // document.
    model->setTitle(QStringLiteral("Typed"));
    model->pickFilePath(fileOf(QStringLiteral(".env"), 3));
    EXPECT_EQ(model->title(), QStringLiteral("Typed"));  // a typed title stays
}

TEST_F(DocumentFormTest, FileSizeIsCheckedBeforeReading)
{
    auto model = form();
    // Exactly the limit is still accepted. Together with the file one byte larger below, this pins
    // the comparison to the byte.
    model->pickFilePath(fileOf(QStringLiteral("fits.pdf"), kMaxDocumentBytes));
    EXPECT_EQ(model->request().content->size(), kMaxDocumentBytes);

    model->pickFilePath(fileOf(QStringLiteral("over.pdf"), kMaxDocumentBytes + 1));
    // 3 * 1024 MB gives the 3072.0 MB in the message. The LL suffix matters, since the product
    // does not fit in a 32-bit int.
    model->pickFilePath(fileOf(QStringLiteral("huge.iso"), 3LL * 1024 * 1024 * 1024));
    // One byte over the limit still rounds to 20.0 MB, so the first message shows the same figure
    // twice.
    EXPECT_EQ(toasts, (QStringList{QStringLiteral("error: over.pdf is 20.0 MB; files can be at most 20.0 MB."),
                                   QStringLiteral("error: huge.iso is 3072.0 MB; files can be at most 20.0 MB.")}));
    EXPECT_EQ(model->request().fileName, QStringLiteral("fits.pdf"));  // the previous file stays
}

TEST_F(DocumentFormTest, SwitchingToChurchClearsAMemberOnlyCategoryOnly)
{
    auto model = form();
    EXPECT_TRUE(model->showSegments());
    EXPECT_FALSE(model->forMember());
    model->setForMember(true);
    EXPECT_TRUE(keys(model->categoryItems()).contains(QStringLiteral("BAPTISM_CERT")));
    model->chooseCategory(QStringLiteral("BAPTISM_CERT"));
    model->setForMember(false);
    // An invalid QVariant means that no category is chosen.
    EXPECT_FALSE(model->categoryCode().isValid());

    model->setForMember(true);
    model->chooseCategory(QStringLiteral("OTHER"));  // fits both kinds
    model->setForMember(false);
    EXPECT_EQ(model->categoryCode(), QVariant(QStringLiteral("OTHER")));
}

TEST_F(DocumentFormTest, FromTheProfileTheMemberIsFixedAndOnlyMemberCategoriesShow)
{
    MemberSummary member;
    member.id = 1;
    // Stored in capitals on purpose: the text shown below has to come out as "Jane Wanjiku".
    member.fullName = QStringLiteral("JANE WANJIKU");
    member.memberNumber = QStringLiteral("M-0001");
    auto model = form(std::nullopt, member);
    EXPECT_FALSE(model->showSegments());
    EXPECT_FALSE(model->memberTappable());
    EXPECT_TRUE(model->forMember());
    EXPECT_EQ(model->memberText(), QStringLiteral("Jane Wanjiku · M-0001"));
    EXPECT_EQ(keys(model->categoryItems()), (QStringList{QStringLiteral("BAPTISM_CERT"), QStringLiteral("MARRIAGE_CERT"),
                                                          QStringLiteral("MEMBERSHIP_FORM"), QStringLiteral("OTHER")}));
}

TEST_F(DocumentFormTest, TheFirstPressShowsEveryMissingPartAtOnce)
{
    auto model = form();
    model->setForMember(true);
    // The counts are static and outlive a test, so taps from earlier tests would otherwise be
    // added in.
    Haptics::resetCounts();
    EXPECT_FALSE(runTask(model->runSave()));
    EXPECT_EQ(model->titleError(), QStringLiteral("Enter the title"));
    EXPECT_EQ(model->categoryError(), QStringLiteral("Choose a category"));
    EXPECT_EQ(model->memberError(), QStringLiteral("Choose the member"));
    EXPECT_EQ(model->fileError(), QStringLiteral("Choose the file to upload"));
    // Four fields are in error, yet the press gives one tap, not one for each message.
    EXPECT_EQ(Haptics::count(Haptics::Kind::mediumTap), 1);
    // The checks stop the save before the repository is asked.
    EXPECT_EQ(repository->calls(QStringLiteral("saveDocument")), 0);
}

TEST_F(DocumentFormTest, APickedMemberIsSentAndACancelChangesNothing)
{
    // Empty stands for a cancelled picker. The lambda holds a reference, so filling this in later
    // changes what the second call returns.
    std::optional<MemberSummary> answer;
    ContentContext s = context();
    s.pickMember = [&answer]() -> QCoro::Task<std::optional<MemberSummary>> { co_return std::optional<MemberSummary>(answer); };
    // Built directly rather than through form(), which would use the context without this picker.
    DocumentFormViewModel model(s, std::nullopt, std::nullopt);
    settle();
    model.setForMember(true);
    runTask(model.runChooseMember());
    EXPECT_FALSE(model.member());
    answer = MemberSummary{.id = 1, .memberNumber = QStringLiteral("M-0001"), .fullName = QStringLiteral("Jane Wanjiku")};
    runTask(model.runChooseMember());
    ASSERT_TRUE(model.member());
    EXPECT_EQ(model.request().memberId, 1);
}

TEST_F(DocumentFormTest, ASheetClosedWhileTheMemberPickerIsOpenIsLeftAlone)
{
    ContentContext s = context();
    s.pickMember = []() -> QCoro::Task<std::optional<MemberSummary>> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));  // the picker is still open
        co_return MemberSummary{.id = 1, .memberNumber = QStringLiteral("M-0001"), .fullName = QStringLiteral("Jane Wanjiku")};
    };
    auto model = std::make_unique<DocumentFormViewModel>(s, std::nullopt, std::nullopt);
    settle();
    model->setForMember(true);
    // Shadows the fixture's list of toasts: here it is the toaster's serial number, compared at
    // the end to show that nothing was said.
    const int toasts = toaster.serial();
    // A QCoro task runs at once up to its first suspension, so the picker is already waiting when
    // the form is destroyed on the next line.
    QCoro::Task<void> run = model->runChooseMember();
    model.reset();
    runTask(std::move(run));  // AddressSanitizer: the chosen member must not land in the freed form
    EXPECT_EQ(toaster.serial(), toasts);
}

TEST_F(DocumentFormTest, AnUploadClosesTheSheetThenToastsAndBumpsOnce)
{
    auto model = form();
    QSignalSpy finished(model.get(), &DocumentFormViewModel::finished);
    // Writes a marker into the list that also collects the toasts, so one comparison proves that
    // closing comes before the message.
    QObject::connect(model.get(), &DocumentFormViewModel::finished, [this] { toasts.append(QStringLiteral("(closed)")); });
    model->chooseCategory(QStringLiteral("POLICY"));
    model->pickFilePath(fileOf(QStringLiteral("policy.pdf"), 64));
    // Two spaces count as no reference, so the request below must leave the number unset rather
    // than send blanks.
    model->setReference(QStringLiteral("  "));
    const int before = version.state();
    ASSERT_TRUE(runTask(model->runSave()));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(toasts, (QStringList{QStringLiteral("(closed)"), QStringLiteral("Document uploaded")}));
    EXPECT_EQ(version.state(), before + 1);
    const NewDocument sent = model->request();
    // No title was typed, so the one sent is policy.pdf without its suffix.
    EXPECT_EQ(sent.title, QStringLiteral("policy"));
    EXPECT_FALSE(sent.memberId);
    EXPECT_FALSE(sent.referenceNumber);
}

TEST_F(DocumentFormTest, AnEditKeepsTheMemberAndSendsNoFile)
{
    const ChurchDocument existing = memberDocument();
    auto model = form(existing);
    EXPECT_EQ(model->heading(), QStringLiteral("Edit document"));
    EXPECT_EQ(model->saveLabel(), QStringLiteral("Save changes"));
    EXPECT_FALSE(model->showSegments());
    EXPECT_EQ(model->categoryCode(), QVariant(QStringLiteral("BAPTISM_CERT")));  // preselected
    // Until a new file is picked, the label names the stored one.
    EXPECT_EQ(model->fileLabel(), QStringLiteral("Replace file (now %1)").arg(existing.fileName));
    model->setTitle(QStringLiteral("Baptism certificate (copy)"));
    ASSERT_TRUE(runTask(model->runSave()));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Document updated")});
    const NewDocument sent = model->request();
    EXPECT_EQ(sent.memberId, existing.memberId);
    // Both unset is how an edit says that the stored file stays.
    EXPECT_FALSE(sent.fileName || sent.content);
    // Reads the document back from the repository, to prove that a request without a file did not
    // wipe the stored name.
    const QList<ChurchDocument> after = runTask(repository->documents(std::nullopt, existing.memberId, DocumentScope::members, std::nullopt));
    EXPECT_EQ(after.first().fileName, existing.fileName);
}

TEST_F(DocumentFormTest, ARefusedSaveKeepsTheSheetOpen)
{
    auto model = form();
    QSignalSpy finished(model.get(), &DocumentFormViewModel::finished);
    model->chooseCategory(QStringLiteral("POLICY"));
    model->pickFilePath(fileOf(QStringLiteral("policy.pdf"), 64));
    repository->failNext(QStringLiteral("saveDocument"), QStringLiteral("The document date cannot be in the future."));
    const int before = version.state();
    EXPECT_FALSE(runTask(model->runSave()));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(toasts, QStringList{QStringLiteral("error: The document date cannot be in the future.")});
    // The version moves only when something was stored, so lists that follow it do not reload for
    // a refusal.
    EXPECT_EQ(version.state(), before);
    // If busy stayed set after a refusal, the user could not correct the form and press again.
    EXPECT_FALSE(model->busy());
    EXPECT_EQ(model->title(), QStringLiteral("policy"));
}

}  // namespace

namespace {

class DocumentSheetTest : public ContentTest {};

TEST_F(DocumentSheetTest, TheSheetGetsItsFormAndAnswersTrueOnlyAfterASave)
{
    MemberSummary member{.id = 1, .memberNumber = QStringLiteral("M-0001"), .fullName = QStringLiteral("Jane Wanjiku")};
    // The task has already run up to its wait for an answer, so the request can be inspected
    // before the task is awaited.
    QCoro::Task<std::optional<bool>> shown = showDocumentSheet(context(), std::nullopt, member);
    ASSERT_EQ(answers.asked.size(), 1);
    EXPECT_EQ(answers.asked.first(), QUrl(QStringLiteral("qrc:/Solvendara/ui/features/documents/DocumentSheet.qml")));
    // The form travels as a plain object pointer that the test does not own, so it is used only
    // before the sheet is answered.
    auto* form = qobject_cast<DocumentFormViewModel*>(answers.properties.first().value(QStringLiteral("model")).value<QObject*>());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->heading(), QStringLiteral("Upload a document"));
    EXPECT_EQ(form->member()->id, 1);
    answers.answer(true);
    EXPECT_EQ(runTask(std::move(shown)), std::optional<bool>(true));

    QCoro::Task<std::optional<bool>> dismissed = showDocumentSheet(context(), std::nullopt, std::nullopt);
    // An invalid QVariant is a dismissal. It must arrive as nullopt, distinct from an answer of
    // true.
    answers.answer(QVariant());
    EXPECT_EQ(runTask(std::move(dismissed)), std::nullopt);
}

TEST_F(DocumentSheetTest, TheMemberComesFromThePickerSheet)
{
    DocumentFormViewModel form(context(), std::nullopt, std::nullopt);
    form.setForMember(true);
    // Queued before the picker is asked, so the choice completes without a separate answer() call.
    answers.queue(QVariant::fromValue(MemberSummary{.id = 2, .memberNumber = QStringLiteral("M-0002"), .fullName = QStringLiteral("PETER OTIENO")}));
    runTask(form.runChooseMember());
    EXPECT_EQ(answers.asked.last(), memberPickerSheetUrl);
    EXPECT_EQ(form.memberText(), QStringLiteral("Peter Otieno · M-0002"));
    answers.queue(QVariant());  // dismissed: the member stays
    runTask(form.runChooseMember());
    EXPECT_EQ(form.member()->id, 2);
}

}  // namespace
