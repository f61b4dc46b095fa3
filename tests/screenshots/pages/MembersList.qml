import QtQuick
import Solvendara

MembersDemo { screen: "list" }
