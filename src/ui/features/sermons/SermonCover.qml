import QtQuick
import QtQuick.Shapes
import Solvendara

// A sermon's 16:9 picture: the stored cover, else the video's thumbnail, else a gradient
// placeholder with the icon of its kind. `sermon` holds id, hasCover, isDevotional and
// thumbnailUrl.
Item {
    id: cover

    required property ContentContextHolder context
    property var sermon: ({})
    // Below zero: 16:9 of the width.
    property real coverHeight: -1
    property real radius: 0
    readonly property alias mode: model.mode

    implicitHeight: coverHeight >= 0 ? coverHeight : width * 9 / 16

    SermonCoverViewModel {
        id: model
        context: cover.context
        sermon: cover.sermon || ({})
    }

    RoundedClip {
        anchors.fill: parent
        radius: cover.radius

        Item {
            id: placeholder
            anchors.fill: parent
            // The thumbnail's box stays empty until it has loaded.
            visible: model.mode === SermonCoverViewModel.Placeholder || image.failed || (model.mode === SermonCoverViewModel.Thumbnail && model.thumbnailFailed)
            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeWidth: -1
                    fillGradient: LinearGradient {
                        x1: 0; y1: 0
                        x2: placeholder.width; y2: placeholder.height
                        GradientStop { position: 0; color: model.isDevotional ? "#A0177E" : "#C2449A" }
                        GradientStop { position: model.isDevotional ? 0.5 : 0.55; color: "#810262" }
                        GradientStop { position: 1; color: model.isDevotional ? "#4E0140" : "#3F0133" }
                    }
                    startX: 0; startY: 0
                    PathLine { x: placeholder.width; y: 0 }
                    PathLine { x: placeholder.width; y: placeholder.height }
                    PathLine { x: 0; y: placeholder.height }
                    PathLine { x: 0; y: 0 }
                }
            }
            AppIcon {
                anchors.centerIn: parent
                name: model.isDevotional ? "menu_book" : "mic"
                size: 40
                color: Qt.rgba(1, 1, 1, 0.85)
            }
        }

        BytesImage {
            id: image
            anchors.fill: parent
            visible: model.mode !== SermonCoverViewModel.Placeholder && ready
            source: model.bytes
        }
    }
}
