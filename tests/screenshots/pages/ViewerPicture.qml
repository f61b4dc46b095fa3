import QtQuick
import Solvendara

DocumentViewer { search: "Building fund board" }
