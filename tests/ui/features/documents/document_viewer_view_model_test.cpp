/*
 * Checks how a stored document is loaded, shown, shared, saved, opened, edited and deleted from
 * its viewer. Giving the viewer a document starts one load, and the actions that need the content
 * wait for that load or repeat its error. Text is kept in the model, while a PDF is written to a
 * private temporary file that lives no longer than the viewer or its next retry. The tests read
 * the outcome from the model's state, the recording desktop, the toasts, the count of closed pages
 * and the files on disk.
 */
#include "ui/features/documents/document_viewer_view_model.h"

#include "support/content_test_fixture.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <ostream>

// Linux only, test-only: a limit on the size of the files this process writes stands in
// for a full disk.
#include <csignal>
#include <sys/resource.h>


namespace {

// Stores real documents through the repository, so the viewer loads them by the same calls as the
// application.
class ViewerTest : public ContentTest {
protected:
    QString path(const QString& name) const { return tmp.filePath(name); }
    QTemporaryDir tmp;

    // A church document with this file, stored in the demo church.
    ChurchDocument add(const QString& fileName, const QByteArray& bytes)
    {
        // A new document carries the whole category item rather than its code, so the item has to
        // be looked up first.
        const Lookups lookups = runTask(repository->lookups());
        DocumentCategoryItem policy;
        for (const DocumentCategoryItem& c : lookups.documentCategories) {
            if (c.code == QLatin1String("POLICY"))
                policy = c;
        }
        // The title is made from the file name because it is the key for finding the stored
        // document again below. Two documents with one file name in a test would be mixed up.
        NewDocument d{.title = QStringLiteral("Viewed ") + fileName, .category = policy, .date = clock->now(), .fileName = fileName, .content = bytes};
        runTask(repository->saveDocument(std::nullopt, d));
        const QList<ChurchDocument> all = runTask(repository->documents(std::nullopt, std::nullopt, DocumentScope::all, std::nullopt));
        for (const ChurchDocument& doc : all) {
            if (doc.title == d.title)
                return doc;
        }
        // ADD_FAILURE is used because GoogleTest's ASSERT macros return without a value, which a
        // function with a result does not allow.
        ADD_FAILURE() << "not stored";
        return {};
    }

    // Does not settle, so the caller can still see the viewer loading. Settle before reading
    // loaded content.
    std::unique_ptr<DocumentViewerViewModel> viewer(const ChurchDocument& document)
    {
        auto model = std::make_unique<DocumentViewerViewModel>(context());
        model->setDocument(document);
        return model;
    }
};

// The part after the last dot decides, in either letter case: archive.pdf.zip counts as zip. A
// name without a dot is compared whole, which is why "pdf" is a PDF while README matches nothing.
TEST_F(ViewerTest, TheViewFollowsTheExtensionOnly)
{
    using Kind = DocumentViewerViewModel::Kind;
    struct Case {
        const char* name;
        Kind kind;
    } cases[] = {
        {"REPORT.PDF", Kind::Pdf},         {"minutes.final.docx", Kind::Other}, {"README", Kind::Other},     {"photo.WebP", Kind::Image},
        {"scan.bmp", Kind::Image},         {"notes.md", Kind::Text},            {"data.json", Kind::Text},   {"members.csv", Kind::Text},
        {"archive.pdf.zip", Kind::Other},  {"pdf", Kind::Pdf},
    };
    for (const Case& c : cases)
        EXPECT_EQ(documentViewKind(QString::fromLatin1(c.name)), c.kind) << c.name;
}

TEST_F(ViewerTest, MediaTypeIsTheDocumentsOwnElseTheExtensions)
{
    // Never stored: the media type comes from the document's own fields, so no content is needed.
    ChurchDocument d;
    d.fileName = QStringLiteral("budget.xlsx");
    auto model = viewer(d);
    EXPECT_EQ(model->mimeType(), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
    d.fileName = QStringLiteral("data.xyz");
    EXPECT_EQ(viewer(d)->mimeType(), QStringLiteral("application/octet-stream"));
    // A type given by the document wins over the file name, here over an extension that is not
    // known.
    d.contentType = QStringLiteral("image/png");
    EXPECT_EQ(viewer(d)->mimeType(), QStringLiteral("image/png"));
}

TEST_F(ViewerTest, InvalidUtf8IsShownWithReplacementCharacters)
{
    // C3 A9 is a valid two-byte sequence for é, while FF and FE can never occur in UTF-8. The good
    // text around the bad bytes has to survive.
    auto model = viewer(add(QStringLiteral("odd.txt"), QByteArray("caf\xC3\xA9 \xFF\xFE end")));
    settle();
    ASSERT_EQ(model->state(), DocumentViewerViewModel::State::Ready);
    EXPECT_TRUE(model->text().startsWith(QStringLiteral("caf\u00e9 ")));
    EXPECT_TRUE(model->text().contains(QChar(0xFFFD)));
    EXPECT_TRUE(model->text().endsWith(QStringLiteral(" end")));
}

TEST_F(ViewerTest, ShareWhileLoadingWaitsForTheOneLoad)
{
    const ChurchDocument d = add(QStringLiteral("minutes.txt"), "minutes");
    auto model = viewer(d);
    ASSERT_EQ(model->state(), DocumentViewerViewModel::State::Loading);
    // Share and save both start while the load is under way. The single repository call below
    // proves that they joined it instead of starting their own.
    QCoro::Task<void> share = model->runShare();
    QCoro::Task<void> save = model->runSave();
    runTask(std::move(share));
    runTask(std::move(save));
    EXPECT_EQ(repository->calls(QStringLiteral("documentContent")), 1);
    EXPECT_EQ(desktop->shareTitles.size(), 1);
    EXPECT_EQ(desktop->suggestedNames, QStringList{QStringLiteral("minutes.txt")});
    EXPECT_TRUE(toasts.isEmpty());  // the save dialog was cancelled

    desktop->savePath = path(QStringLiteral("copy.txt"));
    runTask(model->runSave());
    EXPECT_EQ(toasts, QStringList{QStringLiteral("copy.txt saved")}) << "the file written, not the name suggested";
    // The later save uses the content already held, so the count stays at one.
    EXPECT_EQ(repository->calls(QStringLiteral("documentContent")), 1);
}

TEST_F(ViewerTest, AFailedLoadFailsEveryActionWithItsTextUntilTheRetry)
{
    const ChurchDocument d = add(QStringLiteral("gone.txt"), "x");
    // Has to be armed before the viewer exists, because setting the document starts the load.
    repository->failNext(QStringLiteral("documentContent"), QStringLiteral("The file was not found."));
    auto model = viewer(d);
    settle();
    ASSERT_EQ(model->state(), DocumentViewerViewModel::State::Error);
    EXPECT_EQ(model->errorText(), QStringLiteral("The file was not found."));
    runTask(model->runShare());
    runTask(model->runOpen());
    runTask(model->runSave());
    // Three copies, one for each action above.
    EXPECT_EQ(toasts, QStringList(3, QStringLiteral("error: The file was not found.")));
    EXPECT_TRUE(desktop->shareTitles.isEmpty() && desktop->opened.isEmpty() && desktop->saveTitles.isEmpty());
    // The actions repeat the stored error and do not load again; only retry() does.
    EXPECT_EQ(repository->calls(QStringLiteral("documentContent")), 1);

    model->retry();
    settle();
    EXPECT_EQ(model->state(), DocumentViewerViewModel::State::Ready);
    EXPECT_EQ(repository->calls(QStringLiteral("documentContent")), 2);
}

TEST_F(ViewerTest, MenuEntriesFollowTheRights)
{
    ChurchDocument d;
    auto model = viewer(d);
    EXPECT_FALSE(model->canEdit());
    EXPECT_FALSE(model->canDelete());
    // Write access brings editing but not deletion. The model built before this change has to
    // follow it.
    setRights([](Me& m) { m.access = QMap<QString, EntityAccess>{{QStringLiteral("documents"), EntityAccess{.read = true, .write = true}}}; });
    EXPECT_TRUE(model->canEdit());
    EXPECT_FALSE(model->canDelete());
    // The right is checked before the question, so no confirmation is recorded.
    EXPECT_FALSE(runTask(model->runDelete()));
    EXPECT_TRUE(confirmations.isEmpty());
}

TEST_F(ViewerTest, DeleteClosesTheViewerAfterSuccessOnly)
{
    setRights([](Me& m) { m.isAdministrator = true; });
    const ChurchDocument d = add(QStringLiteral("old.txt"), "x");
    auto model = viewer(d);
    settle();
    // Declining leaves both the document and the page in place.
    confirmAnswer = false;
    EXPECT_FALSE(runTask(model->runDelete()));
    EXPECT_EQ(pops, 0);
    confirmAnswer = true;
    EXPECT_TRUE(runTask(model->runDelete()));
    // The recorded text joins the dialog's title and message with a bar. "Viewed old.txt" is the
    // title that add() gave the document.
    EXPECT_EQ(confirmations.last(), QStringLiteral("Delete document? | Viewed old.txt (old.txt) will be deleted. This cannot be undone."));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Document deleted")});
    EXPECT_EQ(pops, 1);
}

TEST_F(ViewerTest, ASavedEditClosesTheViewerADismissedOneKeepsIt)
{
    setRights([](Me& m) { m.isAdministrator = true; });
    auto model = viewer(add(QStringLiteral("kept.txt"), "x"));
    answers.queue(QVariant());
    EXPECT_FALSE(runTask(model->runEdit()));
    EXPECT_EQ(pops, 0);
    answers.queue(true);
    EXPECT_TRUE(runTask(model->runEdit()));
    EXPECT_EQ(pops, 1);
    // Both runs opened the sheet, so the first false came from the dismissal and not from a
    // missing right.
    EXPECT_EQ(answers.asked.size(), 2);
}

TEST_F(ViewerTest, APdfGoesToAPrivateFileThatGoesWithTheViewerAndTheRetry)
{
    auto model = viewer(add(QStringLiteral("Minutes.PDF"), "%PDF-1.4 stand-in"));
    settle();
    ASSERT_EQ(model->state(), DocumentViewerViewModel::State::Ready);
    // Path and folder are copied now, since both are needed after the retry and after the viewer
    // is gone.
    const QString first = model->pdfPath();
    const QString folder = model->tempDirectory();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(model->pdfUrl(), QUrl::fromLocalFile(first));
    EXPECT_FALSE(QFileInfo(first).fileName().startsWith(QStringLiteral("Minutes")));  // a random name
    // The mask keeps Qt's user, group and other bits and drops the separate owner bits. Equality
    // with read and write for the user (0x0600) therefore proves that group and others have no
    // access.
    EXPECT_EQ(QFileInfo(first).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);

    model->retry();
    // Checked before settling: the old file goes as soon as the retry starts, not when the new one
    // is ready.
    EXPECT_FALSE(QFileInfo::exists(first));
    settle();
    EXPECT_TRUE(QFileInfo::exists(model->pdfPath()));

    model.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// While it lives, no file this process writes may grow past `bytes`; a write beyond it fails
// (EFBIG) as on a full disk, rather than raising SIGXFSZ.
class ViewerFileSizeLimit {
public:
    // The signal is ignored before the limit drops, so no write can end the process in between.
    // Only the soft limit is lowered, since an unprivileged process could not raise the hard one
    // again.
    explicit ViewerFileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the steps in reverse: the limit is lifted first, and only then may the signal act
    // again. The limit covers the whole process, so keep the object's scope short.
    ~ViewerFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
};

TEST_F(ViewerTest, APdfThatCannotBeWrittenWholeShowsThePanelAndLeavesNoFile)
{
    // 9 + 262144 bytes against a limit of 65536, so the write fails part of the way through.
    const QByteArray pdf = "%PDF-1.4 " + QByteArray(256 * 1024, 'x');
    // The document is stored before the limit applies, so only the writing inside the block meets
    // it.
    auto model = viewer(add(QStringLiteral("Minutes.pdf"), pdf));
    {
        const ViewerFileSizeLimit disk(64 * 1024);
        // The state is Ready and not Error, because the content itself did load; only its copy on
        // disk failed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->state() == DocumentViewerViewModel::State::Ready; }, 5000));
    }
    EXPECT_TRUE(model->pdfFailed());
    EXPECT_EQ(model->pdfUrl(), QUrl()) << "the PDF view gets no cut-off file";
    ASSERT_FALSE(model->tempDirectory().isEmpty());
    EXPECT_EQ(QDir(model->tempDirectory()).entryList(QDir::Files), QStringList());

    // Room again: the retry writes it whole.
    model->retry();
    EXPECT_FALSE(model->pdfFailed());
    // Waits for the path instead of the state, since the path is what shows that the file has been
    // written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->pdfPath().isEmpty(); }, 5000));
    EXPECT_FALSE(model->pdfFailed());
    EXPECT_EQ(QFileInfo(model->pdfPath()).size(), pdf.size());
}

TEST_F(ViewerTest, FilesThatWouldRunAsProgramsAreNeverOpened)
{
    // The capitals in setup.EXE and the trailing dot in run.bat. must not hide the extension;
    // Windows ignores both.
    struct Case {
        const char* name;
        bool refused;
    } cases[] = {{"setup.EXE", true}, {"run.bat.", true}, {"notes.zip", false}, {"README", false}};
    for (const Case& c : cases) {
        toasts.clear();
        desktop->opened.clear();
        const QString name = QString::fromLatin1(c.name);
        auto model = viewer(add(name, "bytes"));
        // No settle is needed, because opening waits for the load itself.
        runTask(model->runOpen());
        if (c.refused) {
            EXPECT_EQ(toasts, QStringList{QStringLiteral("error: %1 could run a program, so it is not opened here. Save a copy instead.").arg(name)});
            EXPECT_TRUE(desktop->opened.isEmpty()) << c.name;
        } else {
            EXPECT_TRUE(toasts.isEmpty()) << c.name;
            EXPECT_EQ(desktop->opened.size(), 1) << c.name;
        }
    }
}

}  // namespace
