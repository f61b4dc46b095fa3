import QtQuick
import Solvendara

// A tonal button in the theme's tonal-button settings (see AppButton).
AppButton {
    style: Theme.tonalButton
}
