import QtQuick
import Solvendara

// The member import once the file is checked: ready, duplicate and wrong rows.
ImportScreenPage {}
