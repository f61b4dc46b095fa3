/*
 * Covers the document list, the documents section of a member's profile and the small functions
 * that make their icons and subtitles. The models read through the repository when the user's
 * rights allow it, and turn the result into rows, chips and a state. Changing a filter, retrying
 * or moving the data version leads to another read, so the tests settle before looking at rows.
 * Rights are set before a model is built, or changed under a living one to show that it follows.
 */
#include "ui/features/documents/document_texts.h"
#include "ui/features/documents/documents_view_model.h"
#include "ui/features/documents/member_documents_view_model.h"

#include "support/content_test_fixture.h"
#include "support/qt_printers.h"
#include "support/variant_rows.h"

#include <ostream>


namespace {

// Leaves the type unset by default, so the icon has to come from the file name.
ChurchDocument named(const QString& fileName, std::optional<QString> type = std::nullopt)
{
    ChurchDocument d;
    d.fileName = fileName;
    d.contentType = std::move(type);
    return d;
}

class DocumentsTest : public ContentTest {
protected:
    void reader() { setRights([](Me& m) { m.permissions.canViewDocuments = true; }); }
    // Replaces the whole access map, so the named entity is the only one with rights in it.
    void grant(const QString& entity, EntityAccess access)
    {
        setRights([&](Me& m) {
            m.access = QMap<QString, EntityAccess>{{entity, access}};
        });
    }
};

// A media type decides first; without one the extension does, in either letter case. README has no
// extension and falls back to the general file icon.
TEST_F(DocumentsTest, IconByTheMediaTypeOrTheFileName)
{
    struct Case {
        ChurchDocument document;
        QString icon;
    } cases[] = {
        {named("budget.xlsx"), "table_chart"},
        {named("letter.docx"), "description"},
        {named("PHOTO.JPG"), "image"},
        {named("archive.zip"), "insert_drive_file"},
        {named("minutes.pdf"), "picture_as_pdf"},
        {named("members.csv"), "table_chart"},
        {named("README"), "insert_drive_file"},
        {named("scan.bin", QStringLiteral("image/png")), "image"},  // its own type first
        {named("old.xls", QStringLiteral("application/vnd.ms-excel")), "table_chart"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(documentIconOf(c.document), c.icon) << c.document.fileName.toStdString();
}

TEST_F(DocumentsTest, SubtitleWithAndWithoutTheOwner)
{
    ChurchDocument d;
    d.category = QStringLiteral("BAPTISM CERTIFICATE");
    d.memberId = 7;
    d.memberName = QStringLiteral("JANE WANJIKU");
    d.date = QDateTime(QDate(2025, 2, 1), QTime(9, 0));
    d.size = 2048;
    // With the flag set, the owner stands between category and date. Names kept in capitals are
    // shown in title case, and 2048 bytes become 2 KB.
    EXPECT_EQ(documentSubtitle(d, true), QStringLiteral("Baptism Certificate · Jane Wanjiku · 1 Feb 2025 · 2 KB"));
    EXPECT_EQ(documentSubtitle(d, false), QStringLiteral("Baptism Certificate · 1 Feb 2025 · 2 KB"));

    // Without a member the owner reads "Church". A document whose content is not held shows where
    // it is instead of its size.
    d.memberId.reset();
    d.hasContent = false;  // still on the church server
    EXPECT_EQ(documentSubtitle(d, true), QStringLiteral("Baptism Certificate · Church · 1 Feb 2025 · on the server"));
}

TEST_F(DocumentsTest, ListShowsTheRowsOfTheChosenCombination)
{
    reader();
    DocumentsViewModel model(context());
    settle();
    ASSERT_EQ(model.state(), DocumentsViewModel::State::List);
    EXPECT_EQ(model.rows().size(), 4);
    EXPECT_EQ(valuesOf(model.scopeSegments(), "label"), (QStringList{QStringLiteral("All"), QStringLiteral("Church"), QStringLiteral("Members")}));

    // The blanks around the word must not be part of the search, or nothing would match.
    model.submitSearch(QStringLiteral(" minutes "));
    settle();
    EXPECT_EQ(valuesOf(model.rows(), "title"), QStringList{QStringLiteral("AGM minutes \u2013 March")});
    // Clearing the field brings the full list back without a submit.
    model.searchEdited(QString());
    settle();
    EXPECT_EQ(model.rows().size(), 4);
}

TEST_F(DocumentsTest, AHiddenCategoryStaysTheFilter)
{
    reader();
    DocumentsViewModel model(context());
    settle();
    // Set before the scope on purpose: the switch to members then removes the chip of a category
    // that is still chosen.
    model.chooseCategory(QStringLiteral("MINUTES"));  // for church documents only
    model.chooseScope(QStringLiteral("members"));
    settle();
    const QStringList chips = valuesOf(model.categoryChips(), "key");
    EXPECT_FALSE(chips.contains(QStringLiteral("MINUTES")));
    // The first chip is "All categories". It must not look selected, because the list is still
    // filtered by minutes.
    EXPECT_FALSE(model.categoryChips().first().toMap().value(QStringLiteral("selected")).toBool());
    EXPECT_EQ(model.key().category, QStringLiteral("MINUTES"));
    EXPECT_EQ(model.key().scope, QStringLiteral("members"));
    // Minutes belong to church documents, so this combination matches nothing and the list is
    // empty.
    EXPECT_EQ(model.state(), DocumentsViewModel::State::Empty);

    // The chips come from the code lists and the scope, so they can be read without settling.
    model.chooseScope(QStringLiteral("church"));
    EXPECT_EQ(valuesOf(model.categoryChips(), "label"),
              (QStringList{QStringLiteral("All categories"), QStringLiteral("Membership Form"), QStringLiteral("Forms"),
                           QStringLiteral("Policies & Constitution"), QStringLiteral("Meeting Minutes"), QStringLiteral("Other")}));
}

TEST_F(DocumentsTest, WhileTheCodeListsLoadOnlyAllCategoriesShows)
{
    reader();
    // Only the code lists fail. The documents are read on their own, so the list still appears.
    repository->failNext(QStringLiteral("lookups"), QStringLiteral("Offline."));
    DocumentsViewModel model(context());
    settle();
    EXPECT_EQ(valuesOf(model.categoryChips(), "label"), QStringList{QStringLiteral("All categories")});
    EXPECT_EQ(model.state(), DocumentsViewModel::State::List);
}

TEST_F(DocumentsTest, CreateWithoutReadSeesNoAccessButMayUpload)
{
    grant(QStringLiteral("documents"), EntityAccess{.read = false, .create = true});
    DocumentsViewModel model(context());
    settle();
    EXPECT_FALSE(model.canRead());
    EXPECT_TRUE(model.canCreate());
    // Without the right to read, no request is sent at all, rather than one sent and its refusal
    // shown.
    EXPECT_EQ(repository->calls(QStringLiteral("documents")), 0);
    EXPECT_TRUE(model.rows().isEmpty());
}

TEST_F(DocumentsTest, AFailedListRetries)
{
    reader();
    // Fails one call only, so the retry below succeeds.
    repository->failNext(QStringLiteral("documents"), QStringLiteral("The server could not be reached."));
    DocumentsViewModel model(context());
    settle();
    EXPECT_EQ(model.state(), DocumentsViewModel::State::Error);
    EXPECT_EQ(model.errorText(), QStringLiteral("The server could not be reached."));
    model.retry();
    settle();
    EXPECT_EQ(model.state(), DocumentsViewModel::State::List);
}

TEST_F(DocumentsTest, DeleteAsksWithTheFileNameAndBumpsOnce)
{
    setRights([](Me& m) {
        m.permissions.canViewDocuments = true;
        m.permissions.canManageDocuments = true;
    });
    DocumentsViewModel model(context());
    settle();
    // A copy, because the model's list is read again after the deletion and the texts are compared
    // after that.
    const ChurchDocument first = model.documents().first();
    const int before = version.state();
    EXPECT_TRUE(runTask(model.removeDocument(first)));
    EXPECT_EQ(confirmations,
              QStringList{QStringLiteral("Delete document? | %1 (%2) will be deleted. This cannot be undone.").arg(first.title, first.fileName)});
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Document deleted")});
    EXPECT_EQ(version.state(), before + 1);
    // The deletion moves the version, and the reload that follows takes the rows from four to
    // three.
    settle();
    EXPECT_EQ(model.rows().size(), 3);

    // A refused deletion must not move the version; it stays at the one step of the first.
    repository->failNext(QStringLiteral("deleteDocument"), QStringLiteral("Document not found."));
    EXPECT_FALSE(runTask(model.removeDocument(model.documents().first())));
    EXPECT_EQ(version.state(), before + 1);
}

TEST_F(DocumentsTest, OpeningARowPushesTheViewerWithItsDocument)
{
    reader();
    DocumentsViewModel model(context());
    settle();
    model.open(0);
    ASSERT_EQ(pages.size(), 1);
    const QVariant document = pages.first().value(QStringLiteral("document"));
    // Checked first, because value<ChurchDocument>() on a variant of an unrelated type would
    // quietly give an empty document.
    ASSERT_EQ(document.metaType(), QMetaType::fromType<ChurchDocument>());
    EXPECT_EQ(document.value<ChurchDocument>().id, model.documents().first().id);
    // The viewer has no route: it is handed the list's context with the push.
    auto* handed = qobject_cast<ContentContextHolder*>(pages.first().value(QStringLiteral("context")).value<QObject*>());
    ASSERT_NE(handed, nullptr);
    // The same providers object, not a second set, so the viewer shares data and version with the
    // list.
    EXPECT_EQ(handed->context().providers, &providers);
    EXPECT_TRUE(handed->context().isComplete());
}

// ---- the member profile's section ----

TEST_F(DocumentsTest, MemberSectionReadsNothingWithoutRead)
{
    // Built with no rights given, so choosing a member alone must not cause a read.
    MemberDocumentsViewModel model(context());
    MemberSummary member;
    member.id = 1;
    model.setMember(member);
    settle();
    EXPECT_FALSE(model.canRead());
    EXPECT_EQ(repository->calls(QStringLiteral("documents")), 0);

    reader();  // the rights arrive: now it reads
    settle();
    EXPECT_EQ(repository->calls(QStringLiteral("documents")), 1);
    ASSERT_EQ(model.state(), DocumentsViewModel::State::List);
    EXPECT_EQ(valuesOf(model.rows(), "title"), QStringList{QStringLiteral("Baptism certificate")});
    // In a profile the owner is left out. Two dots with nothing between them would mean that an
    // empty part was joined in.
    EXPECT_FALSE(valuesOf(model.rows(), "subtitle").first().contains(QStringLiteral("·  ·")));
}

TEST_F(DocumentsTest, MemberSectionEmptyTextFollowsTheUploadRight)
{
    reader();
    MemberDocumentsViewModel model(context());
    // The member may also come as a map, with its keys named like the fields.
    model.setMember(QVariantMap{{QStringLiteral("id"), 2}, {QStringLiteral("fullName"), QStringLiteral("Peter Otieno")}});
    settle();
    ASSERT_EQ(model.state(), DocumentsViewModel::State::Empty);
    EXPECT_EQ(model.emptyText(), QStringLiteral("No documents yet."));
    // The text is read again without settling: it follows the right directly and needs no new
    // read.
    setRights([](Me& m) { m.permissions.canManageDocuments = true; });
    EXPECT_EQ(model.emptyText(), QStringLiteral("No documents yet · upload a baptism certificate, form or letter."));
}

}  // namespace
