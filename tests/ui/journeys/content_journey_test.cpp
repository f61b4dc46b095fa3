#include "ui/journeys/kit/journey.h"

#include "support/memory_settings_store.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>

namespace {

// The text of the read-only text views showing in the window (a viewed text file).
QStringList contentJourneyViewedTexts(QQuickItem* item)
{
    QStringList out;
    if (!item || !item->isVisible())
        return out;
    if (item->inherits("QQuickTextEdit") && item->property("readOnly").toBool())
        out << item->property("text").toString();
    for (QQuickItem* child : item->childItems())
        out << contentJourneyViewedTexts(child);
    return out;
}

class ContentJourney : public JourneyTest {};

// A sermon typed into its form is saved, listed and opened.
TEST_F(ContentJourney, ASermonSavedAndOpened)
{
    Journey& j = start();
    ASSERT_TRUE(j.signInDemo());
    ASSERT_TRUE(j.click("Profile"));
    ASSERT_TRUE(j.click("Sermons & devotionals"));
    ASSERT_TRUE(j.click("Add"));
    ASSERT_TRUE(j.click("Title *"));
    j.type("Seeds in good soil");
    ASSERT_TRUE(j.click("Topic *"));
    ASSERT_TRUE(j.click("Faith"));
    ASSERT_TRUE(j.click("Preacher"));
    j.type("Rev. Achieng");
    ASSERT_TRUE(j.click("Scripture"));
    j.type("Mark 4:8");
    ASSERT_TRUE(j.click("Save"));
    ASSERT_TRUE(j.waitFor("Saved"));

    ASSERT_TRUE(j.waitFor("Sermons & devotionals"));
    ASSERT_TRUE(j.click("Seeds in good soil"));
    ASSERT_TRUE(j.waitFor("Mark 4:8"));
    ASSERT_TRUE(j.waitFor("Rev. Achieng · 12 Mar 2025"));
    // Nothing is left in flight when the window goes.
    ASSERT_TRUE(j.settle(nullptr, 300));
}

// A church document uploaded through the document form, with a file picked in the open
// dialog, is listed and shows its text in the viewer.
TEST_F(ContentJourney, ADocumentUploadedAndViewed)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("rota.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Ushers rota: Ann, Peter, Mary");
    file.close();
    Journey& j = start();
    // The last file opened on this computer was in that folder.
    j.settings().values.insert(QStringLiteral("file_folder_open"), QDir(folder.path()).absolutePath());

    ASSERT_TRUE(j.signInDemo());
    ASSERT_TRUE(j.click("Profile"));
    ASSERT_TRUE(j.click("Documents"));
    ASSERT_TRUE(j.click("Upload"));
    ASSERT_TRUE(j.click("Category"));
    ASSERT_TRUE(j.click("Forms"));
    ASSERT_TRUE(j.click("Title"));
    j.type("Ushers rota");
    ASSERT_EQ(j.fieldText(j.nth("Title", 0)), QStringLiteral("Ushers rota"));
    ASSERT_TRUE(j.click("Choose file (PDF, image, Word, Excel… up to 20 MB)"));
    ASSERT_TRUE(j.click("rota.txt"));
    ASSERT_TRUE(j.click("Open"));
    ASSERT_TRUE(j.waitFor(QStringLiteral("rota.txt · 29 B")));
    // The form's own button, over the list's.
    ASSERT_TRUE(j.click("Upload"));

    ASSERT_TRUE(j.waitGone("Choose file (PDF, image, Word, Excel… up to 20 MB)"));
    ASSERT_TRUE(j.click("Ushers rota"));
    ASSERT_TRUE(j.waitFor("12 Mar 2025 · rota.txt · 29 B"));
    ASSERT_TRUE(j.waitUntil([&] { return contentJourneyViewedTexts(j.window()->contentItem()).contains(QStringLiteral("Ushers rota: Ann, Peter, Mary")); },
                            QStringLiteral("the file's text in the viewer")));
    // Nothing is left in flight when the window goes.
    ASSERT_TRUE(j.settle(nullptr, 300));
}

}  // namespace
