import QtQuick
import Solvendara

// The password reset after the code was sent: a test church server without a mail server
// answers, so its code shows in the test-mode line; the code and a new password typed.
Item {
    id: root

    property bool typed: false
    readonly property bool ready: typed

    function field(item, name) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            const found = child.objectName === name ? child : field(child, name)
            if (found)
                return found
        }
        return null
    }

    // The page's view model takes the server it finds when it is made.
    Component.onCompleted: {
        testKit.accountServerAnswers()
        loader.active = true
    }
    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: ForgotPasswordScreen {
            id: page
            context: testKit.contextFor("ForgotPasswordScreen")
            email: "ann@grace.test"
            Component.onCompleted: model.run()
            Connections {
                target: page.model
                // The test-mode line comes right after the step.
                function onInfoChanged() {
                    if (!page.model.sent)
                        return
                    root.field(page, "reset-code").text = page.model.info.slice(-6)
                    root.field(page, "new-password").text = "Psalm2346"
                    root.typed = true
                }
            }
        }
    }
}
