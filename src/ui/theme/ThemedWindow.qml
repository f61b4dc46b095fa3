import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Solvendara

// The application window in the current theme: the Material controls follow Theme's mode
// and roles, and text defaults to the brand font.
ApplicationWindow {
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    Material.foreground: Theme.onSurface
    color: Theme.background
    font: Theme.bodyMedium
}
