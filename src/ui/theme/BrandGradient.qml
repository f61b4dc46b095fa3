import QtQuick
import QtQuick.Shapes
import Solvendara

// The brand gradient for a ShapePath's fill, from the top-left to the bottom-right corner
// of a box of width × height: ShapePath { fillGradient: BrandGradient { width: w; height: h } }.
LinearGradient {
    property real width: 0
    property real height: 0

    x1: 0
    y1: 0
    x2: width
    y2: height

    GradientStop { position: 0; color: AppColors.pink }
    GradientStop { position: 0.55; color: AppColors.plum }
    GradientStop { position: 1; color: AppColors.deepPlum }
}
