import QtQuick
import Solvendara

// Each route's screen by its name in the route table; a screen not built yet is shown by
// the caller's fallback (PlaceholderPage). Every screen takes `route`: the router's entry
// with "screen", "path", "location", "page" and "arguments". (An instance, not a singleton:
// a singleton of the module that names the module's types makes a cyclic import.)
QtObject {
    readonly property Component splashScreen: Component {
        SplashScreen {
            property var route
        }
    }

    readonly property Component loginScreen: Component {
        LoginScreen {}
    }

    readonly property Component givingScreen: Component {
        GivingPage {}
    }
    readonly property Component contributionFormScreen: Component {
        ContributionFormPage {}
    }
    readonly property Component contributionDetailScreen: Component {
        ContributionDetailPage {}
    }

    readonly property Component importScreen: Component {
        ImportScreen {}
    }

    readonly property Component exportsScreen: Component {
        ExportsScreen {}
    }

    function component(screen, fallback) {
        switch (screen) {
        case "SplashScreen":
            return splashScreen
        case "LoginScreen":
            return loginScreen
        case "GivingScreen":
            return givingScreen
        case "ContributionFormScreen":
            return contributionFormScreen
        case "ContributionDetailScreen":
            return contributionDetailScreen
        case "ImportScreen":
            return importScreen
        case "ExportsScreen":
            return exportsScreen
        }
        return fallback
    }
}
