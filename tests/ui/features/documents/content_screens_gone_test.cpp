#include "ui/features/documents/document_form_view_model.h"
#include "ui/features/documents/document_viewer_view_model.h"
#include "ui/features/sermons/sermon_detail_view_model.h"
#include "ui/features/sermons/sermon_form_view_model.h"

#include "support/content_test_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>

namespace {

// A screen and the save or delete it started; the run is awaited to its end after the screen is deleted.
struct ContentRun {
    std::unique_ptr<QObject> screen;
    QCoro::Task<bool> run;
};

class ContentScreensGoneTest : public ContentTest {
protected:
    void SetUp() override
    {
        // Every answer of the church waits, so the screen can go while a write is on its way.
        repository = std::make_shared<CountingRepository>(std::make_shared<DemoChurchRepository>(clock, std::chrono::milliseconds(40)));
        version.bump();
        setRights([](Me& m) {
            m.isAdministrator = true;
            m.permissions.canManageSermons = true;
        });
    }

    QString fileOf(const QString& name, const QByteArray& bytes)
    {
        const QString p = tmp.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }

    ChurchDocument storedDocument()
    {
        const QList<ChurchDocument> all = runTask(repository->documents(std::nullopt, std::nullopt, DocumentScope::all, std::nullopt));
        EXPECT_FALSE(all.isEmpty());
        return all.isEmpty() ? ChurchDocument() : all.first();
    }

    QTemporaryDir tmp;
};

// AddressSanitizer reports any use of the freed screen. The store is written and the lists are
// told (the data version moves) all the same; what only the screen does (its toast, closing its
// page, its signal) does not happen.
TEST_F(ContentScreensGoneTest, AScreenDeletedWhileItsWriteIsOnItsWayIsNotTouched)
{
    const struct {
        const char* what;
        QString operation;  // the store's call the run makes
        std::function<ContentRun()> start;
    } cases[] = {
        {"a new sermon's save", QStringLiteral("saveSermon"),
         [&] {
             auto form = std::make_unique<SermonFormViewModel>(context());
             settle(200);
             form->setTitle(QStringLiteral("Late"));
             form->chooseTopic(QStringLiteral("001"));
             QCoro::Task<bool> run = form->runSave();
             return ContentRun{std::move(form), std::move(run)};
         }},
        {"a new document's upload", QStringLiteral("saveDocument"),
         [&] {
             auto form = std::make_unique<DocumentFormViewModel>(context(), std::nullopt, std::nullopt);
             settle(200);
             form->chooseCategory(QStringLiteral("POLICY"));
             form->pickFilePath(fileOf(QStringLiteral("policy.txt"), "rules"));
             QCoro::Task<bool> run = form->runSave();
             return ContentRun{std::move(form), std::move(run)};
         }},
        {"a document's delete", QStringLiteral("deleteDocument"),
         [&] {
             auto viewer = std::make_unique<DocumentViewerViewModel>(context());
             viewer->setDocument(storedDocument());
             settle(200);
             QCoro::Task<bool> run = viewer->runDelete();
             return ContentRun{std::move(viewer), std::move(run)};
         }},
        {"a sermon's delete", QStringLiteral("deleteSermon"),
         [&] {
             auto detail = std::make_unique<SermonDetailViewModel>(context());
             detail->setSermonId(1);
             settle(200);
             QCoro::Task<bool> run = detail->runRemove();
             return ContentRun{std::move(detail), std::move(run)};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int calls = repository->calls(c.operation);
        const int before = version.state();
        ContentRun started = c.start();
        toasts.clear();
        started.screen.reset();
        EXPECT_TRUE(runTask(std::move(started.run)));
        EXPECT_EQ(repository->calls(c.operation), calls + 1);
        EXPECT_EQ(version.state(), before + 1);
        EXPECT_TRUE(toasts.isEmpty());
        EXPECT_EQ(pops, 0);
    }
}

}  // namespace
