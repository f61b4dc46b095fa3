/*
 * Registers the embedded font files with Qt and lists their resource paths; load walks the list
 * that faceFiles builds.
 */
#include "ui/theme/app_fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace AppFonts {

QStringList faceFiles()
{
    const QString dir = QStringLiteral(":/Solvendara/fonts/");
    QStringList out;
    for (const char* face : {"Manrope-Regular", "Manrope-Medium", "Manrope-SemiBold", "Manrope-Bold", "Manrope-ExtraBold",
                             "MaterialIcons-Regular"})
        out.append(dir + QLatin1String(face) + QStringLiteral(".ttf"));
    return out;
}

QStringList licenceFiles()
{
    return {QStringLiteral(":/Solvendara/fonts/Manrope-OFL.txt"), QStringLiteral(":/Solvendara/fonts/MaterialIcons-LICENSE.txt")};
}

bool load()
{
    // The initialiser of this static runs on the first call only; later calls return the stored
    // result, even a failed one.
    static const bool loaded = [] {
        bool all = true;
        for (const QString& file : faceFiles()) {
            if (QFontDatabase::addApplicationFont(file) < 0) {
                qWarning("Could not load the embedded font %s", qPrintable(file));
                // The loop goes on, so one bad file does not keep the remaining faces out.
                all = false;
            }
        }
        return all;
    }();
    return loaded;
}

}  // namespace AppFonts
