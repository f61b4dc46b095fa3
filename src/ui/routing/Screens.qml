import QtQuick
import Solvendara

// Each route's screen by its name in the route table; a screen not built yet is shown by
// the caller's fallback (PlaceholderScreen). Every screen takes `route`: the router's entry
// with "screen", "path", "location", "page" and "arguments". (An instance, not a singleton:
// a singleton of the module that names the module's types makes a cyclic import.)
//
// Only the splash is named here as a type: a type named in a file is read with that file,
// so naming every screen made the window read the whole application before its first
// frame. The others are read from their files the first time they are asked for, or
// ahead of that in the background by preload().
QtObject {
    id: screens

    readonly property Component splashScreen: Component {
        SplashScreen {
            property var route
        }
    }

    // The files of the screens by their names in the route table, and the shell's.
    readonly property var files: ({
        "LoginScreen": "../features/auth/LoginScreen.qml",
        "SermonsScreen": "../features/sermons/SermonsScreen.qml",
        "SermonDetailScreen": "../features/sermons/SermonDetailScreen.qml",
        "SermonFormScreen": "../features/sermons/SermonFormScreen.qml",
        "DocumentsScreen": "../features/documents/DocumentsScreen.qml",
        "PlatformScreen": "../features/platform/PlatformScreen.qml",
        "UsersScreen": "../features/users/UsersScreen.qml",
        "GivingScreen": "../features/giving/GivingScreen.qml",
        "ContributionFormScreen": "../features/giving/ContributionFormScreen.qml",
        "ContributionDetailScreen": "../features/giving/ContributionDetailScreen.qml",
        "ImportScreen": "../features/data/ImportScreen.qml",
        "ExportsScreen": "../features/exports/ExportsScreen.qml",
        "MembersScreen": "../features/members/MembersScreen.qml",
        "MemberDetailScreen": "../features/members/MemberDetailScreen.qml",
        "MemberFormScreen": "../features/members/MemberFormScreen.qml",
        "DataScreen": "../features/data/DataScreen.qml",
        "ProfileScreen": "../features/profile/ProfileScreen.qml",
        "HomeScreen": "../features/home/HomeScreen.qml",
        "CommunityScreen": "../features/community/CommunityScreen.qml",
        "GroupDetailScreen": "../features/community/GroupDetailScreen.qml",
        "AppShell": "../features/shell/AppShell.qml"
    })

    // The components made so far, by screen name.
    property var made: ({})

    function make(screen, mode) {
        const component = Qt.createComponent(Qt.resolvedUrl(files[screen]), mode)
        made[screen] = component
        return component
    }

    // The screen's component, ready to make pages from; null for a name without a file.
    function load(screen) {
        if (!(screen in files))
            return null
        const earlier = made[screen]
        // A read still under way in the background is finished now: a page is wanted.
        if (earlier && earlier.status !== Component.Loading)
            return earlier
        return make(screen, Component.PreferSynchronous)
    }

    // Starts reading the screens' files in the background, so the first page of each does
    // not wait for its file.
    function preload(names) {
        for (const screen of names) {
            if (screen in files && !made[screen])
                make(screen, Component.Asynchronous)
        }
    }

    // What a page of `route` is made with: its route, and its feature's context when the
    // screen takes one (a page declares it `required`, so one left without it fails).
    function propertiesOf(route, router) {
        const properties = { route: route }
        const context = router.contextFor(route.screen)
        if (context)
            properties.context = context
        return properties
    }

    function component(screen, fallback) {
        if (screen === "SplashScreen")
            return splashScreen
        return load(screen) || fallback
    }
}
