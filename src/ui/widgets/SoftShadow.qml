import QtQuick
import Qt5Compat.GraphicalEffects
import Solvendara

// A soft shadow under a rounded box. Give it the box's geometry and declare it before the
// box, so it lies underneath: SoftShadow { anchors.fill: tile; radius: tile.radius; ... }.
// Like every shader effect it is not drawn by the software renderer (offscreen).
RectangularGlow {
    id: root

    property real radius: 0
    property real offsetX: 0
    property real offsetY: 0
    // How far the shadow spreads out of the box.
    property real blur: 8

    color: Qt.rgba(0, 0, 0, 0.2)
    glowRadius: blur / 2
    spread: 0
    cornerRadius: radius + glowRadius
    transform: Translate { x: root.offsetX; y: root.offsetY }
}
