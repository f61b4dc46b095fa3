import QtQuick
import Solvendara

// A text button in the theme's text-button settings (see AppButton).
AppButton {
    style: Theme.textButton
}
