pragma Singleton
import QtQuick
import Solvendara

// Each route's screen by its name in the route table. A screen not built yet is shown by
// the caller's fallback (PlaceholderPage). Every screen takes `route`: the router's entry
// with "screen", "path", "location", "page" and "arguments".
QtObject {
    function component(screen, fallback) {
        return fallback
    }
}
