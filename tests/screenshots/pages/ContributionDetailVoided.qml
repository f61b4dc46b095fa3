import QtQuick
import Solvendara

DemoChurchScreen {
    makeRoute: () => ({ screen: "ContributionDetailScreen", arguments: { id: String(testKit.demoGift("voided")) } })
    screen: Component { ContributionDetailScreen { context: testKit.contextFor("ContributionDetailScreen") } }
}
