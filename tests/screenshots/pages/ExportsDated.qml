import QtQuick
import Solvendara

// The export screen with a dated, posted-only preview of this year's gifts.
ExportsScreenPage {}
