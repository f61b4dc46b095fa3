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

    // Sermons and documents
    readonly property Component sermonsScreen: Component { SermonsScreen {} }
    readonly property Component sermonDetailScreen: Component { SermonDetailScreen {} }
    readonly property Component sermonFormScreen: Component { SermonFormScreen {} }
    readonly property Component documentsScreen: Component { DocumentsScreen {} }
    readonly property Component platformScreen: Component {
        PlatformScreen {}
    }
    readonly property Component usersScreen: Component {
        UsersScreen {}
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

    readonly property Component membersScreen: Component {
        MembersPage {}
    }
    readonly property Component memberDetailScreen: Component {
        MemberProfilePage {}
    }
    readonly property Component memberFormScreen: Component {
        MemberFormPage {}
    }
    readonly property Component dataScreen: Component {
        DataScreen {}
    }
    readonly property Component profileScreen: Component {
        ProfileScreen {}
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
        case "SermonsScreen":
            return sermonsScreen
        case "SermonDetailScreen":
            return sermonDetailScreen
        case "SermonFormScreen":
            return sermonFormScreen
        case "DocumentsScreen":
            return documentsScreen
        case "PlatformScreen":
            return platformScreen
        case "UsersScreen":
            return usersScreen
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
        case "MembersScreen":
            return membersScreen
        case "MemberDetailScreen":
            return memberDetailScreen
        case "MemberFormScreen":
            return memberFormScreen
        case "DataScreen":
            return dataScreen
        case "ProfileScreen":
            return profileScreen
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
