import QtQuick
import Solvendara

DemoChurchScreen {
    makeRoute: () => ({ screen: "ContributionDetailScreen", arguments: { id: String(testKit.demoGift("voided")) } })
    screen: Component { ContributionDetailPage { context: testKit.contextFor("ContributionDetailScreen") } }
}
