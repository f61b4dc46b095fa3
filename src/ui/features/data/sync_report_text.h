#pragma once
// The words and colours of a reconciliation report and a sync outcome, as the data screen's
// sync card shows them.
#include "data/sync/sync_service.h"
#include "ui/features/shared/connection/connection_context.h"  // the green and orange of SyncLook

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace SyncLook {
// The at-par tick of a section tile.
inline const QColor parTick = QColor::fromRgba(0xFFD9A7C9);
// The banner's tint over its colour.
constexpr double bannerTint = 0.12;
// Lines a section tile lists before it stops, and problems a sync outcome lists.
constexpr int sectionLineLimit = 100;
constexpr int problemLimit = 30;
}  // namespace SyncLook

// The banner above the sections.
struct SyncBanner {
    QString text;
    QColor color;     // the icon's; the box is this colour at SyncLook::bannerTint
    QString iconName;
};

// One section's collapsed row and what it lists when opened.
struct SyncSectionTile {
    QString title;
    QString subtitle;
    QColor iconColor;  // invalid for the muted colour of the theme
    QString iconName;
    QStringList lines;  // at most SyncLook::sectionLineLimit
    QString willCome;   // "" when nothing waits in the church database
};

namespace SyncReportText {
SyncBanner banner(const SyncReport& report);
SyncSectionTile tile(const SyncSection& section);
// "Sent 3 · received 1 · updated 0", then " · <n> problems" when there are any.
QString outcomeLine(const SyncOutcome& outcome);
// The first problems, each as "• <problem>".
QStringList problemLines(const SyncOutcome& outcome);
// The report for QML: "atPar", "banner" {"text", "color", "tint", "iconName"} and
// "sections", each {"title", "subtitle", "iconName", "iconColor", "lines", "willCome"}.
QVariantMap toVariant(const SyncReport& report);
}  // namespace SyncReportText
