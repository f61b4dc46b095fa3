import QtQuick
import Solvendara

MembersDemo { screen: "profile" }
