import QtQuick
import Solvendara

DocumentViewer { search: "Budget notes" }
