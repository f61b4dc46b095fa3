import QtQuick
import Solvendara

DemoStage {
    screen: Component { DocumentsScreen {} }
}
