import QtQuick
import Solvendara

// A outlined button in the theme's outlined-button settings (see AppButton).
AppButton {
    style: Theme.outlinedButton
}
