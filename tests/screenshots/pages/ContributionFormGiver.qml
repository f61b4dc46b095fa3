import QtQuick
import Solvendara

// The gift form with the giver chosen as `giver` (a visitor or nobody named), a visitor's
// name typed in.
DemoChurchScreen {
    id: root

    property int giver: ContributionFormViewModel.Visitor

    makeRoute: () => ({ screen: "ContributionFormScreen", page: "modal", arguments: {} })
    screen: Component { ContributionFormScreen { context: testKit.contextFor("ContributionFormScreen") } }
    onReady: item => {
        item.model.giverKind = root.giver
        if (root.giver === ContributionFormViewModel.Visitor)
            item.model.visitorName = "Grace Atieno"
    }
}
