import QtQuick
import Solvendara

// A filled button in the theme's filled-button settings (see AppButton).
AppButton {
    style: Theme.filledButton
}
