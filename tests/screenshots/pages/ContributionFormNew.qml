import QtQuick
import Solvendara

DemoChurchScreen {
    makeRoute: () => ({ screen: "ContributionFormScreen", page: "modal", arguments: { member: String(testKit.demoMember()) } })
    screen: Component { ContributionFormPage { context: testKit.contextFor("ContributionFormScreen") } }
}
