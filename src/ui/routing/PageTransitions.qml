import QtQuick
import Solvendara

// The page transitions of one kind, for a StackView: how a page comes in ("enter"), what
// the page under it does meanwhile ("under"), how it goes on a pop ("leave") and how the
// page under it comes back ("reveal"). Kinds: "fade" (sign-in, the console), "modal" (forms:
// up from 12% of the height, full screen), "plain" (the platform's fade-forwards).
QtObject {
    id: root

    property string kind: "plain"
    // The height modal pages rise over.
    property real travel: 0

    readonly property int forwardMs: kind === "fade" ? 450 : kind === "modal" ? 380 : 300
    readonly property int reverseMs: kind === "fade" ? 300 : kind === "modal" ? 280 : 300
    readonly property real shift: 24

    property Transition enter: Transition {
        ParallelAnimation {
            NumberAnimation {
                property: "opacity"; from: 0; to: 1; duration: root.forwardMs
                easing: root.kind === "modal" ? Theme.easeOutCubic : Theme.easeOut
            }
            NumberAnimation {
                property: "x"; from: root.kind === "plain" ? root.shift : 0; to: 0; duration: root.forwardMs
                easing: Theme.easeOut
            }
            NumberAnimation {
                property: "y"; from: root.kind === "modal" ? 0.12 * root.travel : 0; to: 0; duration: root.forwardMs
                easing: Theme.easeOutCubic
            }
        }
    }

    // Fade and modal pages cover the page under them, which waits; a plain page pushes it
    // out to the left.
    property Transition under: Transition {
        ParallelAnimation {
            NumberAnimation {
                property: "opacity"; from: 1; to: root.kind === "plain" ? 0 : 1; duration: root.forwardMs
                easing: Theme.easeOut
            }
            NumberAnimation {
                property: "x"; from: 0; to: root.kind === "plain" ? -root.shift : 0; duration: root.forwardMs
                easing: Theme.easeOut
            }
        }
    }

    property Transition leave: Transition {
        ParallelAnimation {
            NumberAnimation {
                property: "opacity"; from: 1; to: 0; duration: root.reverseMs
                easing: root.kind === "modal" ? Theme.easeInCubic : Theme.easeOut
            }
            NumberAnimation {
                property: "x"; from: 0; to: root.kind === "plain" ? root.shift : 0; duration: root.reverseMs
                easing: Theme.easeOut
            }
            NumberAnimation {
                property: "y"; from: 0; to: root.kind === "modal" ? 0.12 * root.travel : 0; duration: root.reverseMs
                easing: Theme.easeInCubic
            }
        }
    }

    property Transition reveal: Transition {
        ParallelAnimation {
            NumberAnimation {
                property: "opacity"; from: root.kind === "plain" ? 0 : 1; to: 1; duration: root.reverseMs
                easing: Theme.easeOut
            }
            NumberAnimation {
                property: "x"; from: root.kind === "plain" ? -root.shift : 0; to: 0; duration: root.reverseMs
                easing: Theme.easeOut
            }
            NumberAnimation { property: "y"; to: 0; duration: 0 }
        }
    }
}
