import QtQuick
import Solvendara

// The profile's documents block of the demo's first member.
DemoStage {
    screen: Component {
        Rectangle {
            color: Theme.background
            MemberDocumentsSection {
                context: testKit.contextFor("DocumentsScreen")
                x: 24
                y: 24
                width: parent.width - 48
                member: ({ id: 1, fullName: "Member one", memberNumber: "M-0001" })
            }
        }
    }
}
