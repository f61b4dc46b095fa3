import QtQuick
import Solvendara

QuickFormPage { kind: "group"; edit: true; sheet: Component { GroupSheet {} } }
