import QtQuick
import Solvendara

DocumentViewer { search: "Church constitution" }
