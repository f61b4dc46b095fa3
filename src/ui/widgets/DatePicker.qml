import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Solvendara

// The calendar date picker (no typed entry): `title` is the help text; days before
// `firstDate` and after `lastDate` cannot be chosen. It opens on `initialDate`, selected;
// an initial date out of range opens on the nearest month in range with nothing selected.
// "OK" emits picked(date) (a JavaScript date at local midnight) and closes; "Cancel",
// Escape or a tap outside emit cancelled(). Tapping the month name chooses the year.
// By keyboard: the arrows move the chosen day by a day or a week, Page Up and Page Down by a
// month, Tab goes through the month, the month arrows and the two buttons, Enter answers
// with the focused button (OK when no button has the focus).
T.Popup {
    id: picker

    property string title: "Select date"
    property var firstDate: new Date(1900, 0, 1)
    property var lastDate: new Date(2100, 11, 31)
    property var initialDate: null
    // The day chosen while open, null for none.
    property var selectedDate: null
    property int shownYear: 2000
    property int shownMonth: 0
    property bool choosingYear: false
    property bool answered: false

    signal picked(var date)
    signal cancelled()

    // Opens with these settings: {title, first, last, initial} (each optional).
    function openWith(settings) {
        if (settings.title !== undefined)
            title = settings.title
        if (settings.first !== undefined)
            firstDate = settings.first
        if (settings.last !== undefined)
            lastDate = settings.last
        initialDate = settings.initial !== undefined ? settings.initial : null
        open()
    }

    function dayOf(d) {
        return d ? new Date(d.getFullYear(), d.getMonth(), d.getDate()) : null
    }
    function monthIndex(y, m) { return y * 12 + m }
    readonly property var first: dayOf(firstDate)
    readonly property var last: dayOf(lastDate)
    function inRange(d) {
        return d !== null && d.getTime() >= first.getTime() && d.getTime() <= last.getTime()
    }
    function sameDay(a, b) {
        return a !== null && b !== null && a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate()
    }
    function show(y, m) {
        const lo = monthIndex(first.getFullYear(), first.getMonth())
        const hi = monthIndex(last.getFullYear(), last.getMonth())
        const wanted = Math.max(lo, Math.min(hi, monthIndex(y, m)))
        shownYear = Math.floor(wanted / 12)
        shownMonth = wanted % 12
    }
    readonly property bool canGoBack: monthIndex(shownYear, shownMonth) > monthIndex(first.getFullYear(), first.getMonth())
    readonly property bool canGoForward: monthIndex(shownYear, shownMonth) < monthIndex(last.getFullYear(), last.getMonth())

    function accept() {
        if (selectedDate === null)
            return
        answered = true
        const d = selectedDate
        close()
        picked(d)
    }
    function cancel() {
        answered = true
        close()
        cancelled()
    }
    // Moves the chosen day (or, with none, the first day of the shown month) by days or
    // months, within the range; the shown month follows.
    function step(days, months) {
        let from = selectedDate !== null ? selectedDate : new Date(shownYear, shownMonth, 1)
        let next = new Date(from.getFullYear(), from.getMonth() + months, from.getDate() + days)
        if (months !== 0 && next.getDate() !== from.getDate())
            next = new Date(from.getFullYear(), from.getMonth() + months + 1, 0)  // the month's last day
        if (next.getTime() < first.getTime())
            next = first
        if (next.getTime() > last.getTime())
            next = last
        selectedDate = next
        choosingYear = false
        show(next.getFullYear(), next.getMonth())
    }

    onAboutToShow: {
        answered = false
        choosingYear = false
        const initial = dayOf(initialDate)
        if (initial !== null && inRange(initial)) {
            selectedDate = initial
            show(initial.getFullYear(), initial.getMonth())
        } else {
            selectedDate = null
            const anchor = initial !== null ? initial : dayOf(Fmt.now())
            show(anchor.getFullYear(), anchor.getMonth())
        }
    }
    onClosed: if (!answered) { answered = true; cancelled() }

    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    width: 340
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.max(8, Math.round((parent.height - height) / 2)) : 0
    padding: 0
    implicitHeight: body.implicitHeight

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.32) }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing: Theme.easeOut }
        NumberAnimation { property: "scale"; from: 0.92; to: 1; duration: 200; easing: Theme.easeOutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 }
    }

    background: Rectangle {
        radius: Theme.dialog.radius
        color: Theme.dialog.color
    }

    contentItem: Column {
        id: body
        // Takes the keys while the picker is open; a focused button passes on what it leaves.
        focus: true
        Keys.onPressed: function (event) {
            const moves = { [Qt.Key_Left]: [-1, 0], [Qt.Key_Right]: [1, 0], [Qt.Key_Up]: [-7, 0], [Qt.Key_Down]: [7, 0],
                            [Qt.Key_PageUp]: [0, -1], [Qt.Key_PageDown]: [0, 1] }
            const move = moves[event.key]
            if (move !== undefined) {
                picker.step(move[0], move[1])
                event.accepted = true
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                const focused = picker.contentItem.Window.activeFocusItem
                if (focused && focused !== body && focused.clicked !== undefined && focused.enabled)
                    focused.clicked()
                else
                    picker.accept()
                event.accepted = true
            }
        }

        Column {
            width: parent.width
            topPadding: 20
            bottomPadding: 12
            leftPadding: 24
            rightPadding: 24
            spacing: 8
            Text {
                width: parent.width - 48
                text: picker.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.labelLarge
                color: Theme.onSurfaceVariant
            }
            Text {
                objectName: "pickerHeadline"
                width: parent.width - 48
                text: picker.selectedDate !== null ? Qt.formatDate(picker.selectedDate, "ddd, d MMM yyyy") : "No date chosen"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.headlineSmall
                color: picker.selectedDate !== null ? Theme.onSurface : Theme.onSurfaceVariant
            }
        }

        Divider { width: parent.width }

        Item {
            width: parent.width
            height: 52
            T.AbstractButton {
                id: monthButton
                objectName: "monthButton"
                x: 12
                focusPolicy: Qt.StrongFocus
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: monthRow.implicitWidth + 16
                implicitHeight: 40
                hoverEnabled: true
                onClicked: picker.choosingYear = !picker.choosingYear
                contentItem: Item {
                    Row {
                        id: monthRow
                        anchors.centerIn: parent
                        spacing: 4
                        Text {
                            objectName: "monthLabel"
                            text: Qt.locale().standaloneMonthName(picker.shownMonth) + " " + picker.shownYear
                            textFormat: Text.PlainText
                            font: Theme.titleSmall
                            color: Theme.onSurface
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        AppIcon {
                            name: "arrow_drop_down"
                            size: 22
                            rotation: picker.choosingYear ? 180 : 0
                            color: Theme.onSurfaceVariant
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
                background: Item {
                    FocusRing { control: monthButton; shapeRadius: 20 }
                    Rectangle {
                        anchors.fill: parent
                        radius: 20
                        color: Theme.onSurface
                        opacity: monthButton.hovered || monthButton.visualFocus ? 0.06 : 0
                    }
                }
            }
            Row {
                visible: !picker.choosingYear
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                IconButton {
                    objectName: "previousMonth"
                    iconName: "chevron_left"
                    tooltip: "Previous month"
                    enabled: picker.canGoBack
                    onClicked: picker.show(picker.shownYear, picker.shownMonth - 1)
                }
                IconButton {
                    objectName: "nextMonth"
                    iconName: "chevron_right"
                    tooltip: "Next month"
                    enabled: picker.canGoForward
                    onClicked: picker.show(picker.shownYear, picker.shownMonth + 1)
                }
            }
        }

        Item {
            width: parent.width
            height: 300

            Column {
                visible: !picker.choosingYear
                x: 12
                width: parent.width - 24
                DayOfWeekRow {
                    width: parent.width
                    locale: grid.locale
                    delegate: Text {
                        required property string narrowName
                        text: narrowName
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font: Theme.bodySmall
                        color: Theme.onSurfaceVariant
                    }
                }
                MonthGrid {
                    id: grid
                    objectName: "monthGrid"
                    width: parent.width
                    height: 264
                    month: picker.shownMonth
                    year: picker.shownYear
                    spacing: 0
                    delegate: T.AbstractButton {
                        id: cell
                        required property int day
                        required property int month
                        required property int year
                        required property bool today
                        readonly property var date: new Date(year, month, day)
                        readonly property bool inMonth: month === grid.month
                        readonly property bool chosen: picker.sameDay(date, picker.selectedDate)
                        objectName: inMonth ? "day" + day : ""
                        // The arrows move between the days; Tab goes past them.
                        focusPolicy: Qt.NoFocus
                        enabled: inMonth && picker.inRange(date)
                        // Hidden, not invisible: the grid's positioner would close the gap.
                        opacity: inMonth ? 1 : 0
                        hoverEnabled: true
                        onClicked: picker.selectedDate = date
                        contentItem: Text {
                            text: cell.day
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            font.weight: cell.chosen || cell.today ? Font.Bold : Font.Normal
                            color: cell.chosen ? Theme.onPrimary
                                   : !cell.enabled ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.3)
                                   : cell.today ? Theme.primary : Theme.onSurface
                        }
                        background: Item {
                            Rectangle {
                                anchors.centerIn: parent
                                width: Math.min(parent.width, parent.height, 40)
                                height: width
                                radius: width / 2
                                color: cell.chosen ? Theme.primary : Theme.onSurface
                                opacity: cell.chosen ? 1 : (cell.hovered && cell.enabled ? 0.08 : 0)
                            }
                            Rectangle {
                                anchors.centerIn: parent
                                width: Math.min(parent.width, parent.height, 40)
                                height: width
                                radius: width / 2
                                visible: cell.today && !cell.chosen
                                color: "transparent"
                                border.width: 1
                                border.color: Theme.primary
                            }
                        }
                    }
                }
            }

            GridView {
                id: years
                objectName: "yearGrid"
                visible: picker.choosingYear
                anchors.fill: parent
                anchors.margins: 12
                clip: true
                cellWidth: width / 3
                cellHeight: 52
                model: picker.last.getFullYear() - picker.first.getFullYear() + 1
                onVisibleChanged: if (visible) positionViewAtIndex(picker.shownYear - picker.first.getFullYear(), GridView.Center)
                delegate: T.AbstractButton {
                    id: yearCell
                    required property int index
                    readonly property int year: picker.first.getFullYear() + index
                    readonly property bool current: year === picker.shownYear
                    objectName: "year" + year
                    focusPolicy: Qt.NoFocus
                    width: years.cellWidth
                    height: years.cellHeight
                    hoverEnabled: true
                    onClicked: {
                        picker.show(year, picker.shownMonth)
                        picker.choosingYear = false
                    }
                    contentItem: Text {
                        text: yearCell.year
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font: yearCell.current ? Theme.labelLarge : Theme.bodyLarge
                        color: yearCell.current ? Theme.onPrimary : Theme.onSurface
                    }
                    background: Rectangle {
                        anchors.centerIn: parent
                        width: 72
                        height: 36
                        radius: 18
                        color: yearCell.current ? Theme.primary : Theme.onSurface
                        opacity: yearCell.current ? 1 : (yearCell.hovered ? 0.08 : 0)
                    }
                }
            }
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            bottomPadding: 16
            spacing: 8
            TextButton {
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: picker.cancel()
            }
            TextButton {
                objectName: "okButton"
                text: "OK"
                enabled: picker.selectedDate !== null
                onClicked: picker.accept()
            }
        }
    }
}
