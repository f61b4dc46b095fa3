// The CSV files of a church file's registers, as the user saves them: figures to the cent,
// texts that never run as formulas.
#include "data/repositories/local/local_report_fixture.h"

#include "data/exports/export_writers.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

class LocalExportFilesTest : public LocalReportTest {
protected:
    // The CSV line of the row that holds `text`, without its line end.
    QString csvLineWith(const QString& kind, const QByteArray& text)
    {
        const QByteArray csv = exportToCsv(runTask(fresh()->exportTable(kind, {})));
        for (QByteArray line : csv.split('\n')) {
            if (line.contains(text))
                return QString::fromUtf8(line.endsWith('\r') ? line.chopped(1) : line);
        }
        ADD_FAILURE() << "no line with " << text.toStdString() << " in\n" << csv.toStdString();
        return {};
    }
};

// Ten gifts of 0.10 pay a pledge of 1.00 in full: the file says so, with no binary dust.
TEST_F(LocalExportFilesTest, APledgePaidByTenGiftsOfTenCentsIsPaidInFull)
{
    const qint64 ann = member("ANN", "NJERI");
    const qint64 roof = insert("campaigns", {{"name", "ROOF"}, {"fund_id", lookupId("fund", "006")}, {"goal", 1.0}, {"start_date", "2026-01-01"}});
    const qint64 pledge = insert("pledges", {{"number", "PLG/2026/000001"}, {"campaign_id", roof}, {"member_id", ann}, {"amount", 1.0},
                                             {"pledge_date", "2026-01-05"}});
    for (int i = 0; i < 10; ++i)
        gift("2026-02-01", {{"006", 0.1}});
    exec("UPDATE contribution_lines SET pledge_id = " + std::to_string(pledge));

    EXPECT_EQ(csvLineWith(QStringLiteral("pledges"), "PLG/2026/000001"), QStringLiteral("PLG/2026/000001,ROOF,,ANN NJERI,1.0,1.0,0.0,2026-01-05,,,,"));
    EXPECT_EQ(csvLineWith(QStringLiteral("campaigns"), "ROOF"), QStringLiteral("ROOF,BUILDING FUND,1.0,1.0,1.0,1,2026-01-01,,Yes"));
}

TEST_F(LocalExportFilesTest, AResidenceTypedAsAFormulaIsWrittenAsText)
{
    member("JANE", "WANJIKU", {{"member_number", "MBR/2026/000001"}, {"residence", "=1+1"}, {"occupation", "=HYPERLINK(\"http://x.example\")"}});
    EXPECT_EQ(csvLineWith(QStringLiteral("members"), "MBR/2026/000001"),
              QStringLiteral("MBR/2026/000001,JANE,,WANJIKU,,,,,,,,,'=1+1,\"'=HYPERLINK(\"\"http://x.example\"\")\",ACTIVE,,,,No,"));
}

}  // namespace
