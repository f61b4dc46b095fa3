import QtQuick
import Solvendara

// The gift form with the giver chosen as `giver` ("visitor" or "anonymous"), a visitor's
// name typed in.
DemoChurchScreen {
    id: root

    property string giver: "visitor"

    makeRoute: () => ({ screen: "ContributionFormScreen", page: "modal", arguments: {} })
    screen: Component { ContributionFormPage {} }
    onReady: item => {
        item.model.giverKind = root.giver
        if (root.giver === "visitor")
            item.model.visitorName = "Grace Atieno"
    }
}
