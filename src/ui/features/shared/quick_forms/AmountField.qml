import QtQuick
import Solvendara

// A money amount, with the number keyboard that offers a decimal point.
AppTextField {
    inputMethodHints: Qt.ImhFormattedNumbersOnly
}
