import QtQuick
import Solvendara

// The member import while the file is being checked.
ImportScreenPage { busy: true }
