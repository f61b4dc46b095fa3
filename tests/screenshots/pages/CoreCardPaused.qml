import QtQuick
import Solvendara

CoreCardPage { paused: true }
