#pragma once
// The fonts the application carries inside itself, so every machine shows the same text.
#include <QString>

namespace AppFonts {

// The brand font. Manrope stands in until the brand's own font is supplied: only this
// name and the files embedded by fonts.cmake change then.
inline const QString family = QStringLiteral("Manrope");
// Material Icons: the glyphs of the Icons table.
inline const QString iconFamily = QStringLiteral("Material Icons");

// Adds the embedded faces to the application's font database. Call before the first
// QML engine; later calls do nothing. False when a face could not be loaded.
bool load();

// The resource paths of the embedded faces and of their licences.
QStringList faceFiles();
QStringList licenceFiles();

}  // namespace AppFonts
