import QtQuick
import Solvendara

DemoChurchScreen {
    makeRoute: () => ({ screen: "ContributionFormScreen", page: "modal", arguments: { member: String(testKit.demoMember()) } })
    screen: Component { ContributionFormScreen { context: testKit.contextFor("ContributionFormScreen") } }
}
