import QtQuick
import Solvendara

// The export screen of a user who may read none of the lists.
ExportsScreenPage { noRights: true }
