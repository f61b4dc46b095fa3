import QtQuick
import Solvendara

// A box filled with the brand gradient, its corners rounded by radius; with ornaments, the
// header's decoration (HeaderOrnaments) in the same picture.
Item {
    id: root

    property real radius: 0
    property bool ornaments: false

    BrandSurfacePainter {
        anchors.fill: parent
        radius: root.radius
        ornaments: root.ornaments
    }
}
