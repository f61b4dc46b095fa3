import QtQuick
import QtQuick.Controls
import QtTest
import Solvendara

TestCase {
    id: testCase
    name: "SermonsAndDocuments"
    width: 1000
    height: 800
    visible: true
    when: windowShown

    // Each page is handed what the router hands it; the viewer, pushed from the list, the list's.
    Component { id: sermonsComponent; SermonsScreen { width: 1000; height: 800; context: testKit.contextFor("SermonsScreen") } }
    Component { id: detailComponent; SermonDetailScreen { width: 1000; height: 800; context: testKit.contextFor("SermonDetailScreen") } }
    Component { id: formComponent; SermonFormScreen { width: 1000; height: 800; context: testKit.contextFor("SermonFormScreen") } }
    Component { id: documentsComponent; DocumentsScreen { width: 1000; height: 800; context: testKit.contextFor("DocumentsScreen") } }
    Component { id: sectionComponent; MemberDocumentsSection { width: 600; context: testKit.contextFor("DocumentsScreen") } }
    Component { id: viewerComponent; DocumentViewerScreen { width: 1000; height: 800; context: testKit.contextFor("DocumentsScreen") } }
    Component { id: contentComponent; DocumentContent { width: 600; height: 700 } }
    Component { id: sheetComponent; DocumentSheet {} }
    Component { id: coverComponent; SermonCover { width: 320; context: testKit.contextFor("SermonsScreen") } }

    function initTestCase() {
        testKit.scopeSignInDemo(0)
        tryVerify(() => testKit.demoChurchReady(), 5000)
    }

    function cleanupTestCase() {
        testKit.scopeSignOut()
    }

    function test_everyPageLoads() {
        for (const c of [sermonsComponent, detailComponent, formComponent, documentsComponent, sectionComponent, viewerComponent])
            verify(createTemporaryObject(c, testCase))
        const detail = createTemporaryObject(detailComponent, testCase, { route: { arguments: { id: "3" } } })
        compare(detail.model.title, "Sermon")
        const sheet = createTemporaryObject(sheetComponent, testCase)
        verify(sheet)
        compare(sheet.result, null)
    }

    function test_coverWithoutPictureOrLinkShowsThePlaceholder() {
        const cover = createTemporaryObject(coverComponent, testCase, { sermon: { id: 4, hasCover: false, isDevotional: true, thumbnailUrl: "" } })
        compare(cover.mode, SermonCoverViewModel.Placeholder)
        compare(cover.height, 180)
    }

    function test_aPdfIsDrawnOnWhitePages() {
        const view = createTemporaryObject(contentComponent, testCase, { loadState: DocumentViewerViewModel.Ready, kind: DocumentViewerViewModel.Pdf, fileName: "minutes.pdf",
                                                                           pdfUrl: testKit.writeSamplePdf() })
        tryCompare(view.pdfDocument, "pageCount", 1)
        compare(view.shownKind, DocumentViewerViewModel.Pdf)
        const pages = findChild(view, "pdfPages")
        verify(pages.visible)
        tryVerify(() => pages.count === 1)
    }

    function test_aPictureIsDecodedFromItsBytes() {
        const view = createTemporaryObject(contentComponent, testCase, { loadState: DocumentViewerViewModel.Ready, kind: DocumentViewerViewModel.Image, fileName: "photo.png",
                                                                           bytes: testKit.samplePng(40, 30) })
        verify(view.picture.ready)
        compare(view.picture.imageSize, Qt.size(40, 30))
        compare(view.shownKind, DocumentViewerViewModel.Image)
    }

    function test_bytesThatDoNotDecodeShowThePanel() {
        const view = createTemporaryObject(contentComponent, testCase, { loadState: DocumentViewerViewModel.Ready, kind: DocumentViewerViewModel.Image, fileName: "photo.png",
                                                                           bytes: "not a picture" })
        verify(view.picture.failed)
        compare(view.shownKind, DocumentViewerViewModel.Other)
    }

    function test_aPdfThatCouldNotBeWrittenShowsThePanel() {
        const view = createTemporaryObject(contentComponent, testCase, { loadState: DocumentViewerViewModel.Ready, kind: DocumentViewerViewModel.Pdf, fileName: "minutes.pdf", pdfFailed: true })
        compare(view.shownKind, DocumentViewerViewModel.Other)
        verify(!findChild(view, "pdfPages").visible)
    }

    function test_textAndOtherKinds() {
        const text = createTemporaryObject(contentComponent, testCase, { loadState: DocumentViewerViewModel.Ready, kind: DocumentViewerViewModel.Text, fileName: "notes.txt", text: "Line one\nLine two" })
        compare(findChild(text, "textView").text, "Line one\nLine two")
        const other = createTemporaryObject(contentComponent, testCase, { loadState: DocumentViewerViewModel.Ready, kind: DocumentViewerViewModel.Other, fileName: "minutes.final.docx" })
        compare(other.shownKind, DocumentViewerViewModel.Other)
    }
}
