import QtQuick
import Solvendara

ProfileLocal {
    sheet: true
}
