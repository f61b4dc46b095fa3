import QtQuick
import QtQuick.Dialogs
import Solvendara

// The application's file dialog: every screen opens files and saves them through it. It
// opens in the folder of the file last chosen in a dialog of its kind, in a folder that is
// there (Dialogs knows where); a save dialog says "Save" and keeps its name as the user
// moves about.
// Open it with ask(); a dialog that cannot be shown signals failed() instead, as nothing
// else would ever answer.
FileDialog {
    id: dialog

    // "save": where a file goes; "open": a file to read.
    property string kind: "open"
    // The name a save dialog suggests.
    property string suggestedName: ""
    readonly property alias keeper: keeper

    signal failed()

    function ask() {
        currentFolder = Dialogs.startFolder(kind)
        keeper.fileName = suggestedName
        open()
        if (!visible)
            failed()
    }

    fileMode: kind === "save" ? FileDialog.SaveFile : FileDialog.OpenFile
    // Dialogs asks before a file is replaced, whichever dialog the desktop shows.
    options: kind === "save" ? FileDialog.DontConfirmOverwrite : 0
    acceptLabel: kind === "save" ? "Save" : "Open"
    onAccepted: Dialogs.leftFolder(kind, selectedFile)

    FileNameKeeper {
        id: keeper
        dialog: dialog.kind === "save" ? dialog : null
    }
}
