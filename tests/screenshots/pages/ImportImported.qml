import QtQuick
import Solvendara

// The member import after the ready rows were saved.
ImportScreenPage { importThem: true }
