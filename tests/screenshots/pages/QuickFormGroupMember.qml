import QtQuick
import Solvendara

QuickFormPage { kind: "groupMember"; submitted: true; sheet: Component { AddGroupMemberSheet {} } }
