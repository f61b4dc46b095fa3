import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvendara

// The frame around the five main screens: a navigation rail on windows at least 840 wide,
// a bottom bar otherwise. Each branch keeps its own page stack alive; only the current one
// shows. A branch's first screen is made when the branch is first shown, so a sign-in
// builds and loads home alone. Starts the first-run tour over the bar.
Rectangle {
    id: shell

    required property ShellContextHolder context
    readonly property bool wide: width >= 840
    readonly property alias model: shellModel
    readonly property alias navigationBar: bar

    color: Theme.background

    ShellViewModel {
        id: shellModel
        context: shell.context
    }

    TourLauncher {
        tour: shell.context.tour
        steps: function () { return shellModel.tourSteps(bar) }
    }

    NavigationRail {
        id: rail
        objectName: "nav-rail"
        visible: shell.wide
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        destinations: shellModel.destinations
        currentIndex: shellModel.selectedPosition
        onChosen: index => shellModel.choose(index)
    }

    Rectangle {
        id: divider
        visible: shell.wide
        anchors.left: rail.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Theme.divider.color
    }

    StackLayout {
        id: branches
        objectName: "branches"
        anchors.left: shell.wide ? divider.right : parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: shell.wide ? parent.bottom : bar.top
        currentIndex: Router.currentBranch

        Repeater {
            model: 5
            delegate: StackView {
                id: branchStack
                required property int index
                objectName: "branch-" + index

                Connections {
                    target: Router
                    function onBranchReset(branch) {
                        if (branch === branchStack.index && branchStack.depth > 1)
                            branchStack.pop(null, StackView.Immediate)
                    }
                }

                // Made on the branch's first showing and kept from then on, so a switch back
                // finds it as it was left.
                readonly property bool current: branches.currentIndex === index
                function build() {
                    if (depth > 0)
                        return
                    const route = Router.branchRoute(index)
                    push(screens.component(route.screen, placeholder), screens.propertiesOf(route, Router), StackView.Immediate)
                }
                onCurrentChanged: if (current) build()
                Component.onCompleted: if (current) build()
            }
        }
    }

    Screens {
        id: screens
    }

    Component {
        id: placeholder
        PlaceholderScreen {}
    }

    SoftShadow {
        visible: !shell.wide
        anchors.fill: bar
        offsetY: -4
        blur: 24
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.3 : 0.06)
    }

    NavigationBar {
        id: bar
        objectName: "nav-bar"
        visible: !shell.wide
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        destinations: shellModel.destinations
        currentIndex: shellModel.selectedPosition
        onChosen: index => shellModel.choose(index)
    }
}
