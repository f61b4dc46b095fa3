import QtQuick
import Solvendara

ContributionFormGiver { giver: ContributionFormViewModel.Anonymous }
