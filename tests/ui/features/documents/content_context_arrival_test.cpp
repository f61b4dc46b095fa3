// The content screens' view models as their pages make them: nothing is read until the page
// hands over its context, the sermon's id or the member set before it still loads once it
// arrives, and a second context changes nothing.
#include "ui/features/documents/document_viewer_view_model.h"
#include "ui/features/documents/documents_view_model.h"
#include "ui/features/documents/member_documents_view_model.h"
#include "ui/features/sermons/sermon_detail_view_model.h"
#include "ui/features/sermons/sermon_form_view_model.h"
#include "ui/features/sermons/sermons_view_model.h"

#include "support/content_test_fixture.h"
#include "support/variant_rows.h"

namespace {

// Checks view models that are created empty and receive their context later through a holder, as a
// QML page does it. Each test first sets what the page would set, lets the event loop settle and
// expects Loading, then hands over the holder and expects the loaded state. The repository counts
// its calls by operation, which shows whether a read really waited. The holder belongs to the
// fixture and is passed by address.
class ContentContextArrivalTest : public ContentTest {
protected:
    void SetUp() override
    {
        // The holder is a member and already built when SetUp runs, so this right is set after its
        // context was made.
        setRights([](Me& m) { m.permissions.canViewDocuments = true; });
    }

    // What a page hands its view models.
    ContentContextHolder holder{context()};
};

TEST_F(ContentContextArrivalTest, ListsReadNothingUntilTheirContextThenLoad)
{
    SermonsViewModel sermons;
    DocumentsViewModel documents;
    settle();
    EXPECT_EQ(sermons.state(), SermonsViewModel::State::Loading);
    EXPECT_EQ(documents.state(), DocumentsViewModel::State::Loading);
    // The state alone could hide a read that had started too early; the call count cannot.
    EXPECT_EQ(repository->calls(QStringLiteral("sermons")), 0);
    EXPECT_EQ(repository->calls(QStringLiteral("documents")), 0);

    sermons.setContextHolder(&holder);
    documents.setContextHolder(&holder);
    EXPECT_EQ(sermons.contextHolder(), &holder);
    settle();
    EXPECT_EQ(sermons.state(), SermonsViewModel::State::List);
    EXPECT_EQ(documents.state(), DocumentsViewModel::State::List);
    EXPECT_FALSE(sermons.cards().isEmpty());
    EXPECT_FALSE(documents.rows().isEmpty());

    // A second context is ignored: the screen stays on the first.
    ContentContextHolder other{ContentContext{}};
    // This holder wraps an empty context, so taking it would cut the list off from the data it
    // shows.
    sermons.setContextHolder(&other);
    documents.setContextHolder(&other);
    EXPECT_EQ(sermons.contextHolder(), &holder);
    EXPECT_EQ(documents.contextHolder(), &holder);
    EXPECT_EQ(sermons.state(), SermonsViewModel::State::List);
}

TEST_F(ContentContextArrivalTest, WhatQmlSetsBeforeTheContextLoadsOnceItArrives)
{
    SermonDetailViewModel detail;
    detail.setSermonId(3);  // "Morning mercies", a devotional
    SermonFormViewModel form;
    form.setSermonId(2);
    MemberDocumentsViewModel section;
    // The member arrives as a map, the form in which QML passes it; the id and name are set before
    // there is anything to load from.
    section.setMember(QVariantMap{{QStringLiteral("id"), 1}, {QStringLiteral("fullName"), QStringLiteral("Member one")}});
    settle();
    EXPECT_EQ(detail.state(), SermonDetailViewModel::State::Loading);
    EXPECT_EQ(form.state(), SermonFormViewModel::State::Loading);
    EXPECT_EQ(section.state(), DocumentsViewModel::State::Loading);

    detail.setContextHolder(&holder);
    form.setContextHolder(&holder);
    section.setContextHolder(&holder);
    settle();
    ASSERT_EQ(detail.state(), SermonDetailViewModel::State::Ready);
    // The detail's title is the kind of sermon, not the sermon's own title, which the form below
    // shows instead.
    EXPECT_EQ(detail.title(), QStringLiteral("Devotional"));
    ASSERT_EQ(form.state(), SermonFormViewModel::State::Form);
    EXPECT_EQ(form.title(), QStringLiteral("The power of a praying church"));
    ASSERT_EQ(section.state(), DocumentsViewModel::State::List);
    EXPECT_EQ(valuesOf(section.rows(), "title"), QStringList{QStringLiteral("Baptism certificate")});
}

TEST_F(ContentContextArrivalTest, TheViewerLoadsItsDocumentOnceItsContextArrives)
{
    // Built with its context at once, only to obtain a stored document for the viewer.
    DocumentsViewModel list(context());
    settle();
    ASSERT_FALSE(list.documents().isEmpty());
    const ChurchDocument shown = list.documents().first();

    DocumentViewerViewModel viewer;
    viewer.setDocument(shown);
    settle();
    EXPECT_EQ(viewer.state(), DocumentViewerViewModel::State::Loading);
    EXPECT_EQ(repository->calls(QStringLiteral("documentContent")), 0);
    EXPECT_FALSE(viewer.canEdit());

    // Managing is granted only now, after the viewer got its document, so canEdit() turning true
    // shows that the later rights count.
    setRights([](Me& m) {
        m.permissions.canViewDocuments = true;
        m.permissions.canManageDocuments = true;
    });
    viewer.setContextHolder(&holder);
    settle();
    EXPECT_EQ(viewer.state(), DocumentViewerViewModel::State::Ready);
    // Exactly one read, although the document and the context came in separate steps.
    EXPECT_EQ(repository->calls(QStringLiteral("documentContent")), 1);
    EXPECT_TRUE(viewer.canEdit());
}

}  // namespace
