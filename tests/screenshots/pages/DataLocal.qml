import QtQuick
import Solvendara

DataScreenPage { mode: "local" }
