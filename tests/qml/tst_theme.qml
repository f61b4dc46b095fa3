import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Solvendara

TestCase {
    id: testCase
    name: "Theme"
    width: 400
    height: 400
    visible: true
    when: windowShown

    Component {
        id: windowComponent
        ThemedWindow {
            width: 200
            height: 200
        }
    }

    Component {
        id: widgets
        Item {
            width: 300
            height: 300
            property alias clip: clipper
            property alias ripple: ink
            Rectangle {
                id: box
                x: 20; y: 20; width: 120; height: 80; radius: 16
                color: Theme.surface
            }
            SoftShadow {
                anchors.fill: box
                radius: box.radius
                offsetY: 6
                blur: 24
                color: Qt.rgba(AppColors.plum.r, AppColors.plum.g, AppColors.plum.b, 0.3)
            }
            RoundedClip {
                id: clipper
                x: 150; y: 20; width: 120; height: 80; radius: 20
                Rectangle { anchors.fill: parent; color: Theme.primary }
                Ripple { id: ink; anchors.fill: parent }
            }
            Spinner { x: 20; y: 150; size: 26; stroke: 2.6; color: AppColors.gold }
            AppIcon { x: 80; y: 150; name: "home"; color: Theme.primary }
        }
    }

    function cleanup() {
        Theme.mode = "light"
        tryCompare(Theme, "fraction", 0, 2000)
    }

    function test_rolesAndStyles() {
        Theme.mode = "light"
        tryCompare(Theme, "fraction", 0, 2000)
        compare(Theme.primary, AppColors.plum)
        compare(Theme.muted, Theme.onSurfaceVariant)
        compare(Theme.card.radius, 20)
        compare(Theme.filledButton.height, 56)
        compare(Theme.chip.selectedLabelFont.weight, Font.Bold)
        compare(Theme.titleMedium.family, Theme.fontFamily)
        compare(Theme.titleMedium.pixelSize, 16)
        compare(Theme.titleMedium.weight, Font.DemiBold)
        compare(Theme.displaySmall.letterSpacing, -0.5)
        compare(Theme.changeDuration, 350)
        verify(Theme.easeOut !== undefined)
    }

    function test_windowFollowsTheMode() {
        const window = createTemporaryObject(windowComponent, testCase)
        verify(window)
        compare(window.Material.theme, Material.Light)
        Theme.mode = "dark"
        compare(window.Material.theme, Material.Dark)
        tryCompare(Theme, "fraction", 1, 2000)
        compare(window.color, Theme.background)
        compare(Qt.colorEqual(window.Material.background, "#140B12"), true)
        compare(Qt.colorEqual(Theme.primary, "#7CCB9E"), true)
        compare(window.font.family, Theme.fontFamily)
    }

    function test_widgetsLoadWithoutWarnings() {
        const item = createTemporaryObject(widgets, testCase)
        verify(item)
        item.ripple.pressX = 10
        item.ripple.pressY = 10
        item.ripple.pressed = true
        wait(50)
        item.ripple.pressed = false
        wait(300)
    }

    function test_icons() {
        compare(Icons.family, "Material Icons")
        compare(Icons.home, "\ue88a")
        compare(Icons.person_search, "\uf106")
    }

    function test_colors() {
        compare(AppColors.forLabel(""), AppColors.plum)
        compare(AppColors.forLabel("abc"), AppColors.pink)
        compare(AppColors.palette.length, 9)
        compare(AppColors.gradientStops.length, 3)
        compare(AppColors.posted, AppColors.green)
    }
}
