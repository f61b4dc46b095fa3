import QtQuick
import Solvendara

// The first screen, shown while the stored session is restored. It has no logic: the
// router leaves it once the sign-in state is known.
Item {
    id: root

    // One picture, so the first frame draws a single texture.
    BrandSurface {
        anchors.fill: parent
        ornaments: true
    }

    Column {
        anchors.centerIn: parent

        AppLogo {
            id: logo
            anchors.horizontalCenter: parent.horizontalCenter
            size: 92
            onDark: true
            scale: 0.7
            opacity: 0
        }

        Item { width: 1; height: 22 }

        Text {
            id: name
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Solvendara"
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 30
            font.weight: Font.ExtraBold
            font.letterSpacing: -0.5
            opacity: 0
            transform: Translate { id: nameShift }
        }

        Item { width: 1; height: 8 }

        ProductTag {
            id: tag
            anchors.horizontalCenter: parent.horizontalCenter
            onDark: true
            opacity: 0
        }

        Item { width: 1; height: 10 }

        Text {
            id: motto
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Every gift, every member, accounted for"
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.8)
            font.family: Theme.fontFamily
            font.pixelSize: 14
            opacity: 0
        }

        Item { width: 1; height: 36 }

        Spinner {
            id: spinner
            anchors.horizontalCenter: parent.horizontalCenter
            size: 26
            stroke: 2.6
            color: Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.9)
            opacity: 0
        }
    }

    ParallelAnimation {
        running: true

        NumberAnimation { target: logo; property: "scale"; to: 1; duration: 600; easing: Theme.easeOutBack }
        NumberAnimation { target: logo; property: "opacity"; to: 1; duration: 400 }

        SequentialAnimation {
            PauseAnimation { duration: 200 }
            ParallelAnimation {
                NumberAnimation { target: name; property: "opacity"; to: 1; duration: 400 }
                NumberAnimation { target: nameShift; property: "y"; from: 0.3 * name.height; to: 0; duration: 400; easing: Theme.easeOutCubic }
            }
        }
        SequentialAnimation {
            PauseAnimation { duration: 280 }
            NumberAnimation { target: tag; property: "opacity"; to: 1; duration: 400 }
        }
        SequentialAnimation {
            PauseAnimation { duration: 350 }
            NumberAnimation { target: motto; property: "opacity"; to: 1; duration: 400 }
        }
        SequentialAnimation {
            PauseAnimation { duration: 500 }
            NumberAnimation { target: spinner; property: "opacity"; to: 1; duration: 300 }
        }
    }
}
