import QtQuick
import Solvendara

DocumentViewer { search: "Council minutes" }
