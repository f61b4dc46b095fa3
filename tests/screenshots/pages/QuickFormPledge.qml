import QtQuick
import Solvendara

QuickFormPage { kind: "pledge"; submitted: true; sheet: Component { PledgeSheet {} } }
