import QtQuick
import Solvendara

MembersDemo { screen: "form" }
