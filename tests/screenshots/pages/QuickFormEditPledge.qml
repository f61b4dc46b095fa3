import QtQuick
import Solvendara

QuickFormPage { kind: "pledgeEdit"; sheet: Component { EditPledgeSheet {} } }
