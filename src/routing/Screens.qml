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

    // Home, community and group detail.
    readonly property Component homeScreen: Component {
        HomePage {}
    }
    readonly property Component communityScreen: Component {
        CommunityPage {}
    }
    readonly property Component groupDetailScreen: Component {
        GroupDetailPage {}
    }

    function component(screen, fallback) {
        switch (screen) {
        case "SplashScreen":
            return splashScreen
        case "LoginScreen":
            return loginScreen
        case "HomeScreen":
            return homeScreen
        case "CommunityScreen":
            return communityScreen
        case "GroupDetailScreen":
            return groupDetailScreen
        }
        return fallback
    }
}
