/*
 * Turns sync reports and outcomes into the words, icons and colours of the card. toVariant() packs
 * a whole report for QML: it takes the headline from banner() and one tile() per section, and
 * nests them in maps. outcomeLine() and problemLines() do the same for the result of a sync, as
 * plain text. The functions keep no state between calls, so the texts follow from the argument
 * alone.
 */
#include "ui/features/data/sync_report_text.h"

#include <QVariantList>

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

// Replaces the alpha on a copy, so the banner keeps its solid colour beside the tint.
QColor tinted(const QColor& color)
{
    QColor c = color;
    c.setAlphaF(SyncLook::bannerTint);
    return c;
}

}  // namespace

namespace SyncReportText {

SyncBanner banner(const SyncReport& report)
{
    if (report.atPar())
        return {QStringLiteral("This phone and the church database are at par."), SyncLook::green, QStringLiteral("check_circle")};
    QStringList parts;
    // These two counts and the last one are listed even at zero, the others only above zero. With
    // 2 missing on the server, 1 edited here and nothing else, the text is "2 only on this phone ·
    // 0 only in the church database · 1 edited here · 0 different".
    parts << QStringLiteral("%1 only on this phone").arg(report.missingOnServer());
    parts << QStringLiteral("%1 only in the church database").arg(report.missingInApp());
    if (report.changedInApp() > 0)
        parts << QStringLiteral("%1 edited here").arg(report.changedInApp());
    if (report.deletedInApp() > 0)
        parts << QStringLiteral("%1 deleted here").arg(report.deletedInApp());
    if (report.deletedOnServer() > 0)
        parts << QStringLiteral("%1 deleted in the church database").arg(report.deletedOnServer());
    parts << QStringLiteral("%1 different").arg(report.differences());
    return {parts.join(kDot), SyncLook::orange, QStringLiteral("warning")};
}

SyncSectionTile tile(const SyncSection& section)
{
    SyncSectionTile t;
    t.title = section.label;
    if (!section.judged) {
        // Neither at par nor off it: no tick, no warning, and no figure of the other side.
        t.iconName = QStringLiteral("lock");
        t.subtitle = QStringLiteral("phone %1 \u00B7 not compared with the church database").arg(section.localCount);
        return t;
    }
    const bool par = section.atPar();
    t.iconName = par ? QStringLiteral("check_circle") : QStringLiteral("error_outline");
    t.iconColor = par ? SyncLook::parTick : SyncLook::orange;

    QString sub = QStringLiteral("phone %1 \u00B7 church DB %2 \u00B7 both %3").arg(section.localCount).arg(section.serverCount).arg(section.matched);
    // Leaves out zero counts: 3 gives " · 3 only on phone", 0 gives nothing. The words pass
    // through QLatin1String, so they must stay within Latin-1.
    const auto part = [&sub](qsizetype n, const char* what) {
        if (n != 0)
            sub += kDot + QString::number(n) + QLatin1Char(' ') + QLatin1String(what);
    };
    part(section.missingOnServer.size(), "only on phone");
    part(section.missingInApp, "only in DB");
    part(section.changedInApp.size(), "edited here");
    part(section.deletedInApp, "deleted here");
    part(section.deletedOnServer.size(), "deleted in DB");
    part(section.differences.size(), "different");
    t.subtitle = sub;

    // The limit holds for the four lists together, so the order of the calls below decides which
    // records are named. Were it 5, with 4 records only on this phone, one edited record would
    // still fit and the rest would show only in the counts.
    const auto add = [&t](const QStringList& descriptions, const QString& prefix) {
        for (const QString& d : descriptions) {
            if (t.lines.size() >= SyncLook::sectionLineLimit)
                return;
            t.lines << prefix + d;
        }
    };
    add(section.missingOnServer, QStringLiteral("Only on this phone: "));
    add(section.changedInApp, QStringLiteral("Edited on this phone: "));
    add(section.deletedOnServer, QStringLiteral("Deleted in the church database: "));
    add(section.differences, QStringLiteral("Different: "));
    // missingInApp is a bare number with no descriptions, so these records get one sentence
    // instead of lines.
    if (section.missingInApp > 0)
        t.willCome = QStringLiteral("%1 records in the church database will come to this phone on Sync now.").arg(section.missingInApp);
    return t;
}

QString outcomeLine(const SyncOutcome& outcome)
{
    QString line = QStringLiteral("Sent %1").arg(outcome.sent) + kDot + QStringLiteral("received %1").arg(outcome.received) + kDot
                 + QStringLiteral("updated %1").arg(outcome.updated);
    if (!outcome.problems.isEmpty())
        line += kDot + QStringLiteral("%1 problems").arg(outcome.problems.size());
    return line;
}

QStringList problemLines(const SyncOutcome& outcome)
{
    QStringList out;
    // mid() stops at the end of a shorter list, so no length check is needed. Problems past the
    // limit are still counted in outcomeLine().
    for (const QString& p : outcome.problems.mid(0, SyncLook::problemLimit))
        out << QStringLiteral("\u2022 ") + p;
    return out;
}

QVariantMap toVariant(const SyncReport& report)
{
    const SyncBanner b = banner(report);
    QVariantList sections;
    for (const SyncSection& s : report.sections) {
        const SyncSectionTile t = tile(s);
        // A tile with no valid colour, as for a section that was not compared, sends an empty
        // QVariant, which QML sees as undefined.
        sections.append(QVariantMap{{QStringLiteral("title"), t.title},
                                    {QStringLiteral("subtitle"), t.subtitle},
                                    {QStringLiteral("iconName"), t.iconName},
                                    {QStringLiteral("iconColor"), t.iconColor.isValid() ? QVariant(t.iconColor) : QVariant()},
                                    {QStringLiteral("lines"), t.lines},
                                    {QStringLiteral("willCome"), t.willCome}});
    }
    return QVariantMap{{QStringLiteral("atPar"), report.atPar()},
                       {QStringLiteral("banner"), QVariantMap{{QStringLiteral("text"), b.text},
                                                              {QStringLiteral("color"), b.color},
                                                              {QStringLiteral("tint"), tinted(b.color)},
                                                              {QStringLiteral("iconName"), b.iconName}}},
                       {QStringLiteral("sections"), sections}};
}

}  // namespace SyncReportText
