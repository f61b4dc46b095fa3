import QtQuick
import Solvendara

QuickFormPage { kind: "group"; submitted: true; sheet: Component { GroupSheet {} } }
