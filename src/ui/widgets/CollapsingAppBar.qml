import QtQuick
import Solvendara

// A pinned top bar that collapses as its list scrolls: `expandedHeight` tall at the top of
// the list, `collapsedHeight` once scrolled; the title moves from the bottom of the
// expanded bar, larger, into the bar. Pulling the list past its top stretches the bar and
// zooms the `background`. Lay it over the top of `flickable`; it gives the list a top
// margin of expandedHeight so the first row starts below it.
Item {
    id: bar

    property Flickable flickable: null
    property real expandedHeight: 152
    property real collapsedHeight: 64
    property string title: ""
    property color color: Theme.surface
    property color foreground: Theme.onSurface
    property bool showBack: false
    property string backTooltip: "Back"
    property real expandedTitleScale: 1.4
    // Drawn behind the bar (a header): kept expandedHeight tall, anchored at the bottom.
    property Component background: null
    default property alias actions: actionRow.data

    signal back()

    // How far the list is scrolled past its top (negative: pulled below it).
    readonly property real scrolled: flickable ? flickable.contentY - (flickable.originY - flickable.topMargin) : 0
    readonly property real stretch: Math.max(0, -scrolled)
    // 1 fully expanded .. 0 collapsed.
    readonly property real progress: Math.max(0, Math.min(1, (height - collapsedHeight) / Math.max(1, expandedHeight - collapsedHeight)))

    implicitWidth: 360
    height: Math.max(collapsedHeight, expandedHeight - Math.max(0, scrolled)) + stretch
    clip: true

    onFlickableChanged: if (flickable) flickable.topMargin = expandedHeight
    onExpandedHeightChanged: if (flickable) flickable.topMargin = expandedHeight

    Rectangle {
        anchors.fill: parent
        color: bar.color
    }

    Loader {
        id: backdrop
        active: bar.background !== null
        sourceComponent: bar.background
        width: parent.width
        height: bar.expandedHeight
        anchors.bottom: parent.bottom
        transformOrigin: Item.Bottom
        scale: 1 + bar.stretch / bar.expandedHeight
        opacity: Math.min(1, bar.progress * 2)
    }

    Text {
        id: titleText
        readonly property real collapsedX: bar.showBack ? 64 : 16
        readonly property real collapsedY: (bar.collapsedHeight - height) / 2
        readonly property real expandedY: bar.height - 16 - height * bar.expandedTitleScale
        x: collapsedX + (16 - collapsedX) * bar.progress
        y: collapsedY + (expandedY - collapsedY) * bar.progress
        width: (bar.width - x - (bar.progress > 0.5 ? 16 : actionRow.width + 16)) / scale
        transformOrigin: Item.TopLeft
        scale: 1 + (bar.expandedTitleScale - 1) * bar.progress
        text: bar.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: Theme.appBar.titleFont
        color: bar.foreground
    }

    IconButton {
        objectName: "page-back"
        visible: bar.showBack
        x: 8
        y: (bar.collapsedHeight - height) / 2
        iconName: "arrow_back"
        color: bar.foreground
        tooltip: bar.backTooltip
        onClicked: bar.back()
    }

    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: (bar.collapsedHeight - height) / 2
        spacing: 4
    }
}
