import QtQuick
import Solvendara

ContributionFormGiver { giver: "visitor" }
