import QtQuick
import QtTest
import Solvendara

TestCase {
    id: testCase
    name: "Brand"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component {
        id: brandSet
        Item {
            width: 800
            height: 600
            property alias small: small
            property alias wordmark: wordmark
            Column {
                spacing: 12
                Row {
                    spacing: 12
                    AppLogo { id: small; size: 32 }
                    AppLogo { size: 92; onDark: true }
                    AppLogo { size: 160 }
                }
                AppWordmark { id: wordmark; size: 44 }
                ProductTag {}
                ProductTag { onDark: true }
                BrandSurface {
                    width: 300; height: 120; radius: 24
                    HeaderOrnaments {}
                }
            }
        }
    }

    Component {
        id: splash
        SplashScreen { width: 600; height: 500 }
    }

    function findText(item, text) {
        if (item.text === text)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findText(item.children[i], text)
            if (found)
                return found
        }
        return null
    }

    function test_logoSetLoadsAndScales() {
        const item = createTemporaryObject(brandSet, testCase)
        verify(item)
        compare(item.small.width, 32)
        compare(item.small.geometry.radius, 8)
        compare(item.small.geometry.chevronWidth, 4.4 * 32 / 44)
        verify(findText(item, "Solvendara"))
        verify(findText(item, "LANTIVAR"))
        compare(item.wordmark.spacing, 0.28 * 44)
    }

    function test_splashShowsItsRowsAfterTheEntrances() {
        const item = createTemporaryObject(splash, testCase)
        verify(item)
        const name = findText(item, "Solvendara")
        const motto = findText(item, "Every gift, every member, accounted for")
        verify(name)
        verify(motto)
        verify(findText(item, "LANTIVAR"))
        tryCompare(name, "opacity", 1, 3000)
        tryCompare(motto, "opacity", 1, 3000)
        compare(motto.color, Qt.rgba(1, 1, 1, 0.8))
    }
}
