import QtQuick
import Solvendara

QuickFormPage { kind: "campaign"; edit: true; sheet: Component { CampaignSheet {} } }
