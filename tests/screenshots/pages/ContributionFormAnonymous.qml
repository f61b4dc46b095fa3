import QtQuick
import Solvendara

ContributionFormGiver { giver: "anonymous" }
