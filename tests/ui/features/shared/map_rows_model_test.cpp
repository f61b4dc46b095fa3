/*
 * Checks which row signals MapRowsModel::setRows sends when one list replaces another, and how the
 * roles map to keys. Lists are written as strings, which rowsOf turns into rows and lettersOf
 * reads back through the model, so each case covers both the signals and the final content.
 */
#include "ui/features/shared/map_rows_model.h"

#include "support/qt_printers.h"
#include "support/row_changes.h"

#include <gtest/gtest.h>

namespace {

// Rows named by letters; an upper-case letter is the same row with a changed value.
QList<QVariantMap> rowsOf(const QString& letters)
{
    QList<QVariantMap> out;
    for (const QChar c : letters)
        out.append({{QStringLiteral("key"), QString(c.toLower())}, {QStringLiteral("value"), c.isUpper() ? 2 : 1}});
    return out;
}

// Reads through the roles in the order of the constructor's keys, so it needs a model made with
// "key" first and "value" second.
QString lettersOf(const MapRowsModel& model)
{
    QString out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex at = model.index(row);
        const QString key = at.data(Qt::UserRole + 1).toString();
        out += at.data(Qt::UserRole + 2).toInt() == 2 ? key.toUpper() : key;
    }
    return out;
}

}  // namespace

TEST(MapRowsModelTest, NewRowsTouchOnlyWhatChanged)
{
    // Equal rows at both ends are left alone and the middle is compared by position. From abcd to
    // aBxCd, a and d match, so bc meets BxC: row 1 changes to B, row 2 to x, and C is inserted at
    // row 3.
    const struct {
        const char* before;
        const char* after;
        QStringList signals_;
    } cases[] = {
        {"abc", "abc", {}},
        {"", "abc", {"inserted 0-2"}},
        {"abc", "abcde", {"inserted 3-4"}},  // the next page
        {"abc", "xabc", {"inserted 0-0"}},
        {"abc", "aBc", {"changed 1"}},
        {"abc", "ac", {"removed 1-1"}},
        {"abcd", "ad", {"removed 1-2"}},
        {"abc", "", {"removed 0-2"}},
        {"abc", "xyz", {"changed 0", "changed 1", "changed 2"}},
        // A row changed and one gone between equal ends: the first changes in place.
        {"abcd", "aXd", {"changed 1", "removed 2-2"}},
        {"abcd", "aBxCd", {"changed 1", "changed 2", "inserted 3-3"}},
        // The same row twice: the equal ends do not overlap.
        {"aa", "aaa", {"inserted 2-2"}},
        {"aaa", "a", {"removed 1-2"}},
    };
    for (const auto& c : cases) {
        MapRowsModel model({"key", "value"});
        model.setRows(rowsOf(QString::fromLatin1(c.before)));
        // Attached after the first setRows, so only the signals of the second are recorded.
        RowChanges changes(&model);
        model.setRows(rowsOf(QString::fromLatin1(c.after)));
        EXPECT_EQ(changes.take(), c.signals_) << c.before << " -> " << c.after;
        EXPECT_EQ(lettersOf(model), QString::fromLatin1(c.after)) << c.before << " -> " << c.after;
        EXPECT_EQ(model.count(), int(qstrlen(c.after)));
    }
}

TEST(MapRowsModelTest, RolesNameTheKeysAndARowReadsBack)
{
    MapRowsModel model({"title", "draft"});
    model.setRows(QVariantList{QVariantMap{{QStringLiteral("title"), QStringLiteral("Grace")}, {QStringLiteral("draft"), true}}});
    EXPECT_EQ(model.roleNames().value(Qt::UserRole + 1), QByteArray("title"));
    EXPECT_EQ(model.roleNames().value(Qt::UserRole + 2), QByteArray("draft"));
    EXPECT_EQ(model.index(0).data(Qt::UserRole + 2).toBool(), true);
    EXPECT_FALSE(model.index(0).data(Qt::UserRole + 3).isValid()) << "past the role table";
    EXPECT_EQ(model.get(0).value(QStringLiteral("title")).toString(), QStringLiteral("Grace"));
    // A row outside the list gives an empty map, on either side of the range.
    EXPECT_TRUE(model.get(1).isEmpty());
    EXPECT_TRUE(model.get(-1).isEmpty());
}
