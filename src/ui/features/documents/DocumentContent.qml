import QtQuick
import QtQuick.Controls
import QtQuick.Pdf
import Solvendara

// The viewer's content: a PDF's pages on white, a picture to pan and zoom, a text to read
// and select, or the panel that offers the file to another program.
Item {
    id: content

    // The viewer's state: Loading, Error or Ready
    property int loadState: DocumentViewerViewModel.Loading
    property string errorText: ""
    // How the file is shown: Pdf, Image, Text or Other
    property int kind: DocumentViewerViewModel.Other
    property string fileName: ""
    property var bytes: ""
    property string text: ""
    property url pdfUrl
    // The PDF could not be written for the view.
    property bool pdfFailed: false
    // Bytes that would not decode show the panel, as an unknown kind does.
    readonly property bool unreadable: (kind === DocumentViewerViewModel.Pdf && (pdfFailed || pdf.status === PdfDocument.Error))
                                       || (kind === DocumentViewerViewModel.Image && picture.failed)
    // None while the file is not in.
    readonly property int shownKind: loadState !== DocumentViewerViewModel.Ready ? DocumentViewerViewModel.None
                                                                                : (unreadable ? DocumentViewerViewModel.Other : kind)
    readonly property alias pdfDocument: pdf
    readonly property alias picture: picture

    signal retry()
    signal openElsewhere()

    clip: true

    Spinner {
        visible: content.loadState === DocumentViewerViewModel.Loading
        anchors.centerIn: parent
    }

    ErrorState {
        visible: content.loadState === DocumentViewerViewModel.Error
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        message: content.errorText
        retry: function() { content.retry() }
    }

    PdfDocument {
        id: pdf
        source: content.kind === DocumentViewerViewModel.Pdf ? content.pdfUrl : ""
    }

    ListView {
        id: pages
        objectName: "pdfPages"
        clip: true
        visible: content.shownKind === DocumentViewerViewModel.Pdf
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        model: visible ? pdf.pageCount : 0
        delegate: Rectangle {
            required property int index
            readonly property size pointSize: pdf.pagePointSize(index)
            width: pages.width
            height: pointSize.width > 0 ? width * pointSize.height / pointSize.width : width * 1.414
            color: "white"  // the page image leaves the paper transparent
            PdfPageImage {
                anchors.fill: parent
                document: pdf
                currentFrame: parent.index
                sourceSize.width: width
                fillMode: Image.PreserveAspectFit
            }
        }
    }

    Flickable {
        id: zoomView
        objectName: "imageView"
        visible: content.shownKind === DocumentViewerViewModel.Image
        anchors.fill: parent
        property real zoom: 1
        contentWidth: Math.max(width, picture.fitWidth * zoom)
        contentHeight: Math.max(height, picture.fitHeight * zoom)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        BytesImage {
            id: picture
            readonly property real ratio: imageSize.height > 0 ? imageSize.width / imageSize.height : 1
            readonly property real fitWidth: Math.min(zoomView.width, zoomView.height * ratio)
            readonly property real fitHeight: fitWidth / ratio
            width: fitWidth * zoomView.zoom
            height: fitHeight * zoomView.zoom
            x: (zoomView.contentWidth - width) / 2
            y: (zoomView.contentHeight - height) / 2
            cover: false
            source: content.kind === DocumentViewerViewModel.Image ? content.bytes : ""
        }

        PinchHandler {
            property real startZoom: 1
            target: null
            onActiveChanged: if (active) startZoom = zoomView.zoom
            onActiveScaleChanged: if (active) zoomView.zoom = Math.max(1, Math.min(8, startZoom * activeScale))
        }
        WheelHandler {
            acceptedModifiers: Qt.ControlModifier
            onWheel: event => zoomView.zoom = Math.max(1, Math.min(8, zoomView.zoom * (event.angleDelta.y > 0 ? 1.1 : 1 / 1.1)))
        }
    }

    ScrollView {
        clip: true
        visible: content.shownKind === DocumentViewerViewModel.Text
        anchors.fill: parent
        anchors.margins: 16
        TextEdit {
            id: textView
            objectName: "textView"
            width: content.width - 32
            text: content.text
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: Theme.bodyMedium
            color: Theme.onSurface
            selectionColor: Theme.primary
            TextLineHeight { document: textView.textDocument; factor: 1.5 }
        }
    }

    EmptyState {
        visible: content.shownKind === DocumentViewerViewModel.Other
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        iconName: "insert_drive_file"
        title: content.fileName
        message: "This kind of file cannot be shown in the app. Open it in Word, Excel or another app."
        FilledButton {
            text: "Open in another app"
            iconName: "open_in_new"
            onClicked: content.openElsewhere()
        }
    }
}
