import QtQuick
import Solvendara

MembersDemo { screen: "picker" }
